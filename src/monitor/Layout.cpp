/*
 * Places the window at the bottom-right of the work area and fits the status picture into its
 * button, using integer arithmetic on the given rectangles.
 */
#include "monitor/Layout.h"

#include <algorithm>

namespace monitor {

Point WindowPosition(const ScreenGeometry& g) {
    return {g.workArea.right - g.frameWidth, g.workArea.bottom - kGapAboveTaskbar - g.frameHeight};
}

Rect PictureTarget(const Rect& item, int width, int height) {
    const int itemWidth = item.right - item.left;
    const int itemHeight = item.bottom - item.top;
    const int drawnWidth = std::min(itemWidth, width);
    const int drawnHeight = std::min(itemHeight, height);
    // Centres only on an axis where the button is larger. Example: a button 100 wide with a
    // 60-wide bitmap gives left offset 20 and drawn width 60; a 120-wide bitmap gives offset 0 and
    // drawn width 100.
    const int left = item.left + (itemWidth > drawnWidth ? (itemWidth - drawnWidth) / 2 : 0);
    const int top = item.top + (itemHeight > drawnHeight ? (itemHeight - drawnHeight) / 2 : 0);
    return {left, top, left + drawnWidth, top + drawnHeight};
}

}  // namespace monitor
