/*
 * Tests gui::TrayIcon against a RecordingEvents sink and an injected probe that says whether a
 * tray is available. The parameterised case adds the icon, updates its text and mark, compares the
 * drawn icon pixel for pixel with a resource image, then removes it. The second case feeds
 * scripted probe answers through Check and expects Available and the TrayPresence events to follow
 * only the changes.
 */
#include "gui/TrayIcon.h"

#include <gtest/gtest.h>

#include <vector>

#include "RecordingEvents.h"

namespace {

using Mark = monitor::TrayState::Mark;

// Renders at 32x32 with device pixel ratio 1.0 and converts to ARGB32, so the comparison does not
// depend on screen scaling or stored image format.
QImage Drawn(const QIcon& icon) {
    return icon.pixmap(QSize(32, 32), 1.0).toImage().convertToFormat(QImage::Format_ARGB32);
}

QImage File(const char* name) {
    // KMX_RES_DIR is a compile-time path to the resource images; converting to the same format as
    // Drawn lets QImage equality compare pixels.
    return QImage(QString(KMX_RES_DIR "/%1").arg(name)).convertToFormat(QImage::Format_ARGB32);
}

struct MarkCase {
    const char* name;
    Mark mark;
    const char* file;
};

void PrintTo(const MarkCase& c, std::ostream* os) {
    *os << c.name;
}

class TrayMark : public testing::TestWithParam<MarkCase> {};

TEST_P(TrayMark, IconAndTipFollowTheState) {
    guitest::RecordingEvents events;
    gui::TrayIcon tray(events, [] { return false; });
    tray.Add({"KMX4410RS打印机状态监视\r\n就绪", Mark::None});
    EXPECT_TRUE(tray.Icon().isVisible());
    // The update keeps the text but the tooltip shows "\r\n" as "\n", and the icon must switch to
    // the image for the case's mark.
    tray.Update({"KMX4410RS打印机状态监视\r\n卡纸", GetParam().mark});
    EXPECT_EQ(tray.Icon().toolTip(), QStringLiteral("KMX4410RS打印机状态监视\n卡纸"));
    EXPECT_EQ(Drawn(tray.Icon().icon()), File(GetParam().file));
    tray.Remove();
    EXPECT_FALSE(tray.Icon().isVisible());
}

INSTANTIATE_TEST_SUITE_P(Marks, TrayMark,
                         testing::Values(MarkCase{"None", Mark::None, "tray.png"},
                                         MarkCase{"Error", Mark::Error, "tray-error.png"},
                                         MarkCase{"Warning", Mark::Warning, "tray-warning.png"}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(TrayIcon, PresenceReportedOnChangesOnly) {
    guitest::RecordingEvents events;
    // Six answers but only five Check calls: the first answer is used up before the loop, during
    // construction, and leaves Available false without an event.
    const std::vector<bool> answers = {false, false, true, true, false, true};
    std::size_t next = 0;
    gui::TrayIcon tray(events, [&] { return answers.at(next++); });
    EXPECT_FALSE(tray.Available());
    std::vector<bool> available;
    while (next < answers.size()) {
        tray.Check();
        available.push_back(tray.Available());
    }
    // Tracing the remaining answers false, true, true, false, true: Available follows each answer.
    EXPECT_EQ(available, std::vector<bool>({false, true, true, false, true}));
    std::vector<int> presence;
    for (const monitor::Event& e : events.Take()) {
        EXPECT_EQ(e.kind, monitor::Event::Kind::TrayPresence);
        presence.push_back(e.id);
    }
    // Events come only on changes: false to true gives 1, true to false gives 0, then 1 again;
    // repeated answers add nothing.
    EXPECT_EQ(presence, std::vector<int>({1, 0, 1}));
}

}  // namespace
