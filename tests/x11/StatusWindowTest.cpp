/*
 * Runs the real monitor against the printer simulator on a private X session, and offers waits,
 * clicks and checks over its dialog and tray icon. A test starts the tray, then the printer, then
 * the monitor. StartMonitor records which program runs, and that choice then steers Dialog's
 * caption and the exchange file used by Msg and SetMsg. Dialog looks the window up in the window
 * tree and caches its id, and the waits poll it until their state holds. The monitor's trace file
 * serves both the waits and the destructor, which prints diagnostics only for a failed test.
 */
#include "x11/StatusWindowTest.h"

#include <signal.h>

#include <iostream>
#include <sstream>

#include "platform/CodePage.h"
#include "x11/PictureCheck.h"
#include "x11/Wait.h"

namespace x11 {
namespace {

// The Qt programs' WM_CLASS.
constexpr const char* kClass = "KMX4410RS";
constexpr const char* kUsbPrinterId = "USB\\VID_0EFD&PID_0097&REV_0100";
// The gap the window keeps above the panel.
constexpr int kGapAbovePanel = 30;

// The driver's message file: the texts of the states the tests go through.
constexpr const char* kMessages[][2] = {
    {"V_READY", "打印机就绪"},
    {"V_READYc2", "状态代码：%s"},
    {"V_READYi1", "打印机已准备好，可以打印。"},
    {"V_FEED_JAM", "卡纸"},
    {"V_FEED_JAMc2", "状态代码：%s"},
    {"V_FEED_JAMi1", "请打开前盖，取出卡住的纸张。"},
    {"V_FEED_JAMi2", "然后关闭前盖，打印将继续。"},
    {"V_N_END_TONER", "碳粉即将用完"},
    {"V_N_END_TONERc2", "状态代码：%s"},
    {"V_N_END_TONERi1", "请准备新的碳粉盒。"},
    {"V_COMM_ERROR", "通信错误"},
    {"V_COMM_ERRORc2", "状态代码：%s"},
    {"V_COMM_ERRORi1", "请检查打印机的电源和连接。"},
};

}  // namespace

StatusWindowTest::StatusWindowTest(XSession::WindowManager windowManager)
    : m_x(windowManager), m_shots(m_x) {
    m_root.UsePrinter(m_address);
    for (const bool usb : {false, true}) {
        for (const auto& [key, text] : kMessages) {
            // The texts go into the message files of both builds, converted to CP936, so either
            // program finds them.
            m_root.Write(m_root.Message(usb), "FW_MSG", key, platform::Utf8ToCp936(text));
        }
    }
}

StatusWindowTest::~StatusWindowTest() {
    // A test that passed prints nothing.
    if (!HasFailure()) return;
    std::cerr << "screenshots: " << m_shots.Folder() << "\n";
    if (!m_dialog.empty()) {
        std::cerr
            << "the dialog " << m_dialog << " now:\n"
            << m_x.Run("xwininfo", {"-id", m_dialog}).out
            << m_x.Run("xprop", {"-id", m_dialog, "WM_STATE", "_NET_WM_STATE", "WM_HINTS"}).out;
    }
    const std::string err = testsupport::ReadFile(m_root.path() + "/monitor.err");
    if (!err.empty()) std::cerr << "the monitor's standard error:\n" << err << "\n";
    std::string events;
    for (const std::string& line : Trace()) {
        // Lines holding "key" are dropped so that the output keeps only the events.
        if (line.find("\"key\"") == std::string::npos) events += line + "\n";
    }
    std::cerr << "the monitor's trace without its key writes:\n" << events;
}

void StatusWindowTest::StartPrinter(Program program, const std::string& scenario, bool playJob) {
    const bool usb = program == Program::Usb;
    std::vector<std::string> args = {"--udp", m_address.str()};
    if (usb) {
        // For USB the UDP arguments are replaced entirely, not added to.
        args = {"--usb-device", m_root.UsbDevices() + "/printer", "--hardware-id", kUsbPrinterId};
    }
    // The job file is added for either transport and follows the device arguments.
    if (playJob) args.insert(args.end(), {"--job-file", m_root.Smd(usb)});
    m_sim.emplace(m_root, args, scenario);
}

void StatusWindowTest::StartMonitor(Program program, const std::string& mode) {
    m_program = program;
    std::vector<std::string> env = m_root.Env();
    const std::vector<std::string> desktop = m_x.Env();
    // The display variables are added after the root's variables.
    env.insert(env.end(), desktop.begin(), desktop.end());
    // The monitor's standard error goes to monitor.err, which the destructor prints on failure.
    m_monitor.emplace(e2e::Start(program == Program::Usb ? KMX_PSM : KMX_PSM_NET, {mode}, env,
                                 m_root.path() + "/monitor.err"));
}

int StatusWindowTest::EndMonitor() {
    // With no monitor running the result is -1. Because of the reset below, a second call also
    // returns -1.
    if (!m_monitor) return -1;
    m_monitor->Signal(SIGTERM);
    const int code = m_monitor->Wait(20);
    m_monitor.reset();
    return code;
}

std::string StatusWindowTest::Dialog() {
    // The cached id is reused only while that window still exists; otherwise the tree is scanned
    // again.
    if (!m_dialog.empty() && WindowAttributes(m_x, m_dialog).exists) return m_dialog;
    const std::string caption =
        m_program == Program::Usb ? "KMX4410RS打印机状态监视" : "KMX4410RS_NET打印机状态监视";
    m_dialog.clear();
    for (const WindowNode& node : Tree(m_x)) {
        // The scan does not stop at a match, so the last matching node in tree order wins. The
        // result is empty when none matches.
        if (node.name == caption && node.cls == kClass) m_dialog = node.id;
    }
    return m_dialog;
}

bool StatusWindowTest::Viewable() {
    const std::string dialog = Dialog();
    return !dialog.empty() && WindowAttributes(m_x, dialog).viewable;
}

bool StatusWindowTest::WaitShown(double seconds) {
    // Without a window manager, being mapped alone counts as shown.
    return WaitUntil(
        [&] { return Viewable() && (!m_x.Managed() || WmState(m_x, Dialog()) == "Normal"); },
        seconds);
}

bool StatusWindowTest::WaitHidden(double seconds) {
    return WaitUntil(
        [&] {
            const std::string dialog = Dialog();
            // A dialog not yet found does not count as hidden.
            if (dialog.empty()) return false;
            // An iconic window is excluded, so a minimized window is not taken for hidden.
            return !WindowAttributes(m_x, dialog).viewable && WmState(m_x, dialog) != "Iconic";
        },
        seconds);
}

bool StatusWindowTest::WaitMinimized(double seconds) {
    return WaitUntil(
        [&] {
            const std::string dialog = Dialog();
            return !dialog.empty() && WmState(m_x, dialog) == "Iconic";
        },
        seconds);
}

bool StatusWindowTest::WaitStartedIntoTray(double seconds) {
    // The trace tells when the rules asked; the window system follows.
    const auto hiddenAfterShown = [&] {
        bool shown = false;
        for (const std::string& line : Trace()) {
            // Only a hide that comes after some show counts. A hide line before any show is
            // ignored.
            if (line.find(R"("event":"show")") != std::string::npos) shown = true;
            if (shown && line.find(R"("event":"hide")") != std::string::npos) return true;
        }
        return false;
    };
    // The window must then unmap within 10 more seconds, so the whole wait can run past seconds.
    return WaitUntil(hiddenAfterShown, seconds) && WaitHidden(10);
}

std::optional<WindowNode> StatusWindowTest::TrayIcon() const {
    // Without StartTray there is no icon.
    return m_tray ? m_tray->Icon(kClass) : std::nullopt;
}

bool StatusWindowTest::WaitTrayIcon(double seconds) const {
    return WaitUntil([&] { return TrayIcon().has_value(); }, seconds);
}

void StatusWindowTest::Click(int x, int y, int button, int repeat) {
    // xdotool's mousemove --sync waits for a motion that never comes when the pointer is
    // already there.
    const std::string at = m_x.Run("xdotool", {"getmouselocation", "--shell"}).out;
    std::vector<std::string> args = {"mousemove", "--sync", std::to_string(x), std::to_string(y)};
    // The output must begin with exactly these lines. Then the move is dropped and only the click
    // runs.
    if (at.find("X=" + std::to_string(x) + "\nY=" + std::to_string(y) + "\n") == 0) args = {};
    args.insert(args.end(), {"click", "--repeat", std::to_string(repeat), "--delay", "120",
                             std::to_string(button)});
    const e2e::Result r = m_x.Run("xdotool", args);
    EXPECT_EQ(r.exitCode, 0) << "xdotool: " << r.err;
}

void StatusWindowTest::DoubleClickTray() {
    const std::optional<WindowNode> icon = TrayIcon();
    ASSERT_TRUE(icon) << "no icon in the tray";
    // The click lands on the icon's centre, rounded down by integer division.
    Click(icon->at.x + icon->at.width / 2, icon->at.y + icon->at.height / 2, 1, 2);
}

void StatusWindowTest::RightClickTray() {
    const std::optional<WindowNode> icon = TrayIcon();
    ASSERT_TRUE(icon) << "no icon in the tray";
    Click(icon->at.x + icon->at.width / 2, icon->at.y + icon->at.height / 2, 3);
}

bool StatusWindowTest::ClickMenuItem(int index, int count) {
    // The menu is a window of its own at the top level, mapped while it shows.
    std::optional<WindowNode> menu;
    const auto shown = [&] {
        const std::string dialog = Dialog();
        for (const WindowNode& node : Tree(m_x)) {
            // The menu is told apart by being top level, of the programs' class, not the dialog,
            // larger than 20x20 and mapped.
            if (node.depth == 0 && node.cls == kClass && node.id != dialog && node.at.width > 20 &&
                node.at.height > 20 && WindowAttributes(m_x, node.id).viewable) {
                menu = node;
                return true;
            }
        }
        return false;
    };
    if (!WaitUntil(shown, 10)) return false;
    Shot("menu");
    const Rect& at = menu->at;
    // Items are taken to be of equal height, and the click aims at the middle of one. For example,
    // a height of 60 with count 2 and index 1 gives y + 60*3/4 = y + 45.
    Click(at.x + at.width / 2, at.y + at.height * (2 * index + 1) / (2 * count));
    return true;
}

void StatusWindowTest::Press(const std::string& keys) {
    const std::string dialog = Dialog();
    ASSERT_FALSE(dialog.empty());
    // The synchronous activation comes first so that the keys reach the dialog and not the window
    // that had the focus.
    const e2e::Result active = m_x.Run("xdotool", {"windowactivate", "--sync", dialog});
    ASSERT_EQ(active.exitCode, 0) << "the dialog could not be activated: " << active.err;
    const e2e::Result typed = m_x.Run("xdotool", {"key", "--clearmodifiers", keys});
    EXPECT_EQ(typed.exitCode, 0) << "xdotool: " << typed.err;
}

std::string StatusWindowTest::Msg(const std::string& key) const {
    // The file follows m_program, which stays Network until StartMonitor sets it.
    return m_root.Read(m_root.Smd(m_program == Program::Usb), "DRVMSG", key);
}

void StatusWindowTest::SetMsg(const std::string& key, const std::string& value) const {
    m_root.Write(m_root.Smd(m_program == Program::Usb), "DRVMSG", key, value);
}

std::vector<std::string> StatusWindowTest::Trace() const {
    std::vector<std::string> lines;
    // The whole file is read again on each call, so polling sees new lines.
    std::istringstream in(testsupport::ReadFile(m_root.Trace()));
    std::string line;
    while (std::getline(in, line)) lines.push_back(line);
    return lines;
}

int StatusWindowTest::Traced(const std::string& text) const {
    int n = 0;
    // Lines are counted, not occurrences: a line holding text twice counts once.
    for (const std::string& line : Trace()) n += line.find(text) != std::string::npos ? 1 : 0;
    return n;
}

void StatusWindowTest::ExpectAtBottomRight() {
    const std::string dialog = Dialog();
    const Attributes client = WindowAttributes(m_x, dialog);
    ASSERT_TRUE(client.viewable);
    const Extents frame = FrameExtents(m_x, dialog);
    if (m_x.Managed()) {
        EXPECT_GT(frame.top, 0) << "no frame: the window manager did not take the window";
    }
    const Rect work = WorkArea(m_x);
    // The frame's outer right edge must meet the work area's right edge, and its bottom edge must
    // sit kGapAbovePanel pixels above the work area's bottom.
    EXPECT_EQ(client.at.Right() + frame.right, work.Right());
    EXPECT_EQ(client.at.Bottom() + frame.bottom, work.Bottom() - kGapAbovePanel);
    EXPECT_GE(client.at.x - frame.left, work.x);
    EXPECT_GE(client.at.y - frame.top, work.y);
}

void StatusWindowTest::ExpectPicture(const QImage& shot, const std::string& picture) {
    ASSERT_FALSE(shot.isNull());
    const Attributes client = WindowAttributes(m_x, Dialog());
    ASSERT_TRUE(client.viewable);
    const QRect area(client.at.x, client.at.y, client.at.width, client.at.height);
    const QImage want = StatusPicture(picture);
    const FoundPicture found = FindPicture(shot, area, want);
    ASSERT_TRUE(found.found) << picture << ": its background spans " << found.at.width() << "x"
                             << found.at.height() << " at " << found.at.x() << "," << found.at.y();
    // Up to 2% of the pixels may differ. For example, a 48x48 picture allows 2304 / 50 = 46.
    EXPECT_LE(found.differing, want.width() * want.height() / 50) << picture;
    // On the left of the dialog, the texts to its right.
    EXPECT_LT(found.at.right(), area.left() + area.width() / 3);
    for (const char* other : {"status-normal", "status-warning", "status-error"}) {
        // other is compared with the string's text, not by pointer.
        if (other == picture) continue;
        // Any single pixel of another picture's background colour in the dialog fails this.
        EXPECT_EQ(CountColour(shot, area, Background(StatusPicture(other))), 0)
            << other << " shows as well";
    }
    // The title starts above the picture's top, the instructions end above its bottom.
    const QRect beside(found.at.right() + 4, area.top(), area.right() - found.at.right() - 8,
                       found.at.bottom() - area.top());
    const Ink ink = TextInk(shot, beside);
    // More than 20 pixels of each ink are needed, so a few stray dark or blue pixels do not pass.
    EXPECT_GT(ink.black, 20) << "no black title beside the picture";
    EXPECT_GT(ink.blue, 20) << "no blue instructions beside the picture";
}

}  // namespace x11
