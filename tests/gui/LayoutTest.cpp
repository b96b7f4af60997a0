/*
 * Checks the monitor dialog's geometry and initial look for the USB and network builds, against a
 * template given in dialog units. Units converts those units to pixels from the dialog's own font,
 * so each control's expected rectangle follows the font. Each case lists the controls that must
 * exist, with their rectangles in units, and the controls that must be absent. Further tests check
 * the caption, the window flags, and the four buttons' texts, visibility and default state. A last
 * test checks that a smaller application font gives a smaller dialog.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QFontMetrics>
#include <QLabel>
#include <QPushButton>
#include <cmath>
#include <vector>

#include "RecordingEvents.h"
#include "gui/MonitorDialog.h"

namespace {

using transport::Build;

struct Control {
    int id;
    QRect units;  // left, top, width, height in dialog units
};

struct LayoutCase {
    const char* name;
    Build build;
    const char* caption;
    std::vector<Control> controls;
    std::vector<int> absent;
};

// Controls both builds share, appended to each build's own list by With; 1424 and 1425 occupy the
// same rectangle.
const std::vector<Control> kShared = {
    {1401, {10, 10, 70, 62}},   {1402, {75, 13, 200, 16}},   {1403, {75, 30, 200, 32}},
    {1424, {120, 148, 70, 14}}, {1425, {120, 148, 70, 14}}, {1426, {204, 148, 70, 14}},
    {1427, {205, 168, 70, 14}},
};

// Takes its argument by value and appends the shared controls, so each case gets its own full
// list.
std::vector<Control> With(std::vector<Control> controls) {
    controls.insert(controls.end(), kShared.begin(), kShared.end());
    return controls;
}

// The network build puts 1428 where the USB build puts 1429, and must not create 1429 at all.
const LayoutCase kCases[] = {
    {"Usb",
     Build::Usb,
     "KMX4410RS打印机状态监视",
     With({{1429, {75, 75, 200, 16}}, {1428, {75, 91, 200, 8}}}),
     {}},
    {"Network",
     Build::Network,
     "KMX4410RS_NET打印机状态监视",
     With({{1428, {75, 75, 200, 16}}}),
     {1429}},
};

// Dialog units as Windows converts them: the average width of the alphabet, the font's height.
class Units {
  public:
    explicit Units(const QFont& font) {
        const QFontMetrics metrics(font);
        // The average letter width is the advance of all 52 letters divided by 52 and rounded;
        // e.g. an advance of 364 gives 7.
        width_ = std::lround(
            metrics.horizontalAdvance("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz") /
            52.0);
        height_ = metrics.height();
    }
    // Horizontal units are quarters of the average width: with width 7, 300 units give lround(525)
    // = 525 pixels.
    int X(int du) const { return static_cast<int>(std::lround(du * width_ / 4.0)); }
    // Vertical units are eighths of the font height: with height 16, 190 units give 380 pixels.
    int Y(int du) const { return static_cast<int>(std::lround(du * height_ / 8.0)); }
    QRect Rect(const QRect& du) const {
        return {X(du.x()), Y(du.y()), X(du.width()), Y(du.height())};
    }

  private:
    // long, as std::lround returns it.
    long width_ = 0;
    int height_ = 0;
};

class DialogLayout : public testing::TestWithParam<LayoutCase> {};

TEST_P(DialogLayout, ControlsWhereTheTemplatePutsThem) {
    guitest::RecordingEvents events;
    gui::MonitorDialog dialog(GetParam().build, events);
    const Units units(dialog.font());
    // The whole dialog is 300 by 190 units, and equal minimum and maximum sizes fix its size.
    EXPECT_EQ(dialog.size(), QSize(units.X(300), units.Y(190)));
    EXPECT_EQ(dialog.minimumSize(), dialog.maximumSize());
    for (const Control& c : GetParam().controls) {
        const QWidget* control = dialog.Control(c.id);
        ASSERT_NE(control, nullptr) << c.id;
        EXPECT_EQ(control->geometry(), units.Rect(c.units)) << c.id;
    }
    // A build that lacks a control must not create it, not merely hide it, since Control must
    // return null.
    for (int id : GetParam().absent) EXPECT_EQ(dialog.Control(id), nullptr) << id;
    // The title's two lines and the instructions' four fit, and neither overlaps the other.
    const int line = QFontMetrics(dialog.font()).lineSpacing();
    EXPECT_GE(dialog.Control(1402)->height(), 2 * line);
    EXPECT_GE(dialog.Control(1403)->height(), 4 * line);
    EXPECT_FALSE(dialog.Control(1402)->geometry().intersects(dialog.Control(1403)->geometry()));
}

TEST_P(DialogLayout, CaptionFrameAndButtonsAtCreation) {
    guitest::RecordingEvents events;
    gui::MonitorDialog dialog(GetParam().build, events);
    EXPECT_EQ(dialog.windowTitle(), QString::fromUtf8(GetParam().caption));
    EXPECT_FALSE(dialog.windowIcon().isNull());
    const Qt::WindowFlags flags = dialog.windowFlags();
    EXPECT_TRUE(flags.testFlag(Qt::WindowMinimizeButtonHint));
    EXPECT_TRUE(flags.testFlag(Qt::WindowCloseButtonHint));
    EXPECT_FALSE(flags.testFlag(Qt::WindowMaximizeButtonHint));
    EXPECT_EQ(flags & Qt::WindowType_Mask, Qt::Window);  // a task bar entry of its own

    const struct {
        int id;
        const char* text;
        bool hidden;
    } buttons[] = {{1424, "继续打印&t", true},
                   {1425, "继续打印&R", true},
                   {1426, "取消打印&l", true},
                   {1427, "关闭&C", false}};
    for (const auto& b : buttons) {
        auto* button = qobject_cast<QPushButton*>(dialog.Control(b.id));
        ASSERT_NE(button, nullptr) << b.id;
        EXPECT_EQ(button->text(), QString::fromUtf8(b.text)) << b.id;
        EXPECT_EQ(button->isHidden(), b.hidden) << b.id;
        // Only 1427 is the default button.
        EXPECT_EQ(button->isDefault(), b.id == 1427) << b.id;
        // Nothing cut: the text fits inside the button's frame.
        EXPECT_LT(button->fontMetrics().horizontalAdvance(button->text().remove('&')),
                  button->width() - 8)
            << b.id;
    }
}

INSTANTIATE_TEST_SUITE_P(Builds, DialogLayout, testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(Layout, FollowsTheFont) {
    guitest::RecordingEvents events;
    const QFont desktop = QApplication::font();
    QFont small = desktop;
    // The application font is changed only while the smaller dialog is built and is restored
    // before the second, so each dialog takes the font current at its construction and later tests
    // see the desktop font.
    small.setPointSizeF(6);
    QApplication::setFont(small);
    gui::MonitorDialog smaller(Build::Usb, events);
    QApplication::setFont(desktop);
    gui::MonitorDialog normal(Build::Usb, events);

    EXPECT_EQ(smaller.size(), QSize(Units(small).X(300), Units(small).Y(190)));
    EXPECT_LT(smaller.width(), normal.width());
    EXPECT_LT(smaller.height(), normal.height());
}

}  // namespace
