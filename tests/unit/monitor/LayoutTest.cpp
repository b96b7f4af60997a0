// Where the window and its picture go.
#include "monitor/Layout.h"

#include <gtest/gtest.h>

namespace {

using monitor::Rect;

TEST(Layout, TheWholeWindowSitsAtTheBottomRightThirtyPixelsAboveThePanel) {
    // A 1024 x 768 screen with a 40-pixel panel at the bottom; a 450 x 300 frame.
    EXPECT_EQ(monitor::WindowPosition({{0, 0, 1024, 728}, 450, 300}), (monitor::Point{574, 398}));
    // A panel on the right and one on top, on a second screen to the right of the first.
    EXPECT_EQ(monitor::WindowPosition({{1920, 32, 3780, 1080}, 460, 322}),
              (monitor::Point{3320, 728}));
}

TEST(Layout, ThePictureIsCentredInALargerButtonAndSqueezedInASmallerOne) {
    const struct {
        const char* name;
        Rect item;
        Rect drawn;
    } cases[] = {
        {"larger: own size, centred", {10, 10, 115, 111}, {25, 30, 100, 90}},
        {"narrower: squeezed to its width, full height", {0, 0, 60, 80}, {0, 10, 60, 70}},
        {"lower: squeezed to its height", {0, 0, 100, 40}, {12, 0, 87, 40}},
        {"the same size", {5, 5, 80, 65}, {5, 5, 80, 65}},
    };
    for (const auto& c : cases) {
        const Rect r = monitor::PictureTarget(c.item, 75, 60);
        EXPECT_EQ((std::array{r.left, r.top, r.right, r.bottom}),
                  (std::array{c.drawn.left, c.drawn.top, c.drawn.right, c.drawn.bottom}))
            << c.name;
    }
}

}  // namespace
