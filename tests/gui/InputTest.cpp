/*
 * Checks that each way a user can act on the monitor's window posts exactly one event of the
 * expected kind and id and leaves the dialog visible. The ways are keys, mnemonics, a button
 * click, the close box, minimising, the context and tray menus, and tray clicks. Each case in
 * kInputs is a named action run against a new view that has been shown and made active with all
 * four buttons visible. The test waits for the event, then waits a little longer so that any extra
 * post is caught.
 */
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QContextMenuEvent>
#include <QMenu>
#include <QWindow>
#include <functional>

#include "GuiTestSupport.h"
#include "RecordingEvents.h"
#include "gui/QtMonitorView.h"

namespace {

using Kind = monitor::Event::Kind;
using monitor::Event;

// The item of the open popup menu with this text, chosen.
void Choose(const char* text) {
    // Polls up to 100 times, processing events each time, because the menu may appear only once
    // queued events have run.
    QMenu* menu = nullptr;
    for (int i = 0; i < 100 && !menu; ++i) {
        QApplication::processEvents();
        menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
    }
    ASSERT_NE(menu, nullptr);
    for (QAction* action : menu->actions()) {
        if (action->text() == QString::fromUtf8(text)) {
            // The popup is closed first, then the matching action is triggered directly, as
            // choosing it would do.
            menu->close();
            action->trigger();
            return;
        }
    }
    // Reached only when no item's text matches exactly, including any & mnemonic marker.
    FAIL() << "no item " << text;
}

void Key(gui::QtMonitorView& view, Qt::Key key, Qt::KeyboardModifiers modifiers = {}) {
    QTest::keyClick(&view.Dialog(), key, modifiers);
}

void Tray(gui::QtMonitorView& view, QSystemTrayIcon::ActivationReason reason) {
    // Emits the icon's activated signal directly, as the platform would on a click, so no real
    // tray is needed.
    emit view.Tray().Icon().activated(reason);
}

void ContextMenu(gui::QtMonitorView& view, const char* item) {
    // Sent straight to the dialog at a point inside it, with the matching global position for the
    // menu to open at.
    QContextMenuEvent event(QContextMenuEvent::Mouse, {20, 150},
                            view.Dialog().mapToGlobal(QPoint(20, 150)));
    QApplication::sendEvent(&view.Dialog(), &event);
    Choose(item);
}

void TrayMenu(gui::QtMonitorView& view, const char* item) {
    view.OpenTrayMenu();
    Choose(item);
}

struct InputCase {
    const char* name;
    std::function<void(gui::QtMonitorView&)> act;
    Event expected;
};

// gtest then prints a failing parameter by its name instead of the raw bytes of the struct.
void PrintTo(const InputCase& c, std::ostream* os) {
    *os << c.name;
}

class Input : public testing::TestWithParam<InputCase> {};

TEST_P(Input, PostsOneEvent) {
    guitest::RecordingEvents events;
    gui::QtMonitorView view(transport::Build::Usb, events,
                            {[] { return false; }, [] { return QDBusConnection(""); }});
    // Buttons other than 1427 start hidden; showing all four lets mnemonics and clicks reach each
    // of them.
    view.Dialog().SetButtons({true, true, true, true});
    ASSERT_TRUE(guitest::ShowActive(view.Dialog()));

    GetParam().act(view);
    const Kind kind = GetParam().expected.kind;
    ASSERT_TRUE(events.WaitFor(kind));
    QTest::qWait(30);  // and nothing more
    const std::vector<Event> posted = events.Take();
    ASSERT_EQ(posted.size(), 1u);
    EXPECT_EQ(posted[0].kind, kind);
    EXPECT_EQ(posted[0].id, GetParam().expected.id);
    // Even Escape, closing and minimising leave the dialog visible: the test expects only the
    // event, not a change to the window.
    EXPECT_TRUE(view.Dialog().isVisible());
}

// Enter and keypad Enter reach the default button 1427 unless another button has focus. The
// context menu and the tray menu post the same command ids for the same item text. Tray clicks
// other than a double or right click all map to kTrayOther.
const InputCase kInputs[] = {
    {"Enter", [](auto& v) { Key(v, Qt::Key_Return); }, {Kind::Command, 1427}},
    {"KeypadEnter",
     [](auto& v) { Key(v, Qt::Key_Enter, Qt::KeypadModifier); },
     {Kind::Command, 1427}},
    {"EnterOnFocusedButton",
     [](auto& v) {
         // Focus on 1426 makes Enter press it instead of the default 1427.
         v.Dialog().Control(1426)->setFocus();
         Key(v, Qt::Key_Return);
     },
     {Kind::Command, 1426}},
    {"Escape", [](auto& v) { Key(v, Qt::Key_Escape); }, {Kind::Cancel, 0}},
    {"CloseBox", [](auto& v) { v.Dialog().windowHandle()->close(); }, {Kind::Close, 0}},
    {"Minimize", [](auto& v) { v.Dialog().windowHandle()->showMinimized(); }, {Kind::Minimized, 0}},
    {"AltT", [](auto& v) { Key(v, Qt::Key_T, Qt::AltModifier); }, {Kind::Command, 1424}},
    {"AltR", [](auto& v) { Key(v, Qt::Key_R, Qt::AltModifier); }, {Kind::Command, 1425}},
    {"AltL", [](auto& v) { Key(v, Qt::Key_L, Qt::AltModifier); }, {Kind::Command, 1426}},
    {"AltC", [](auto& v) { Key(v, Qt::Key_C, Qt::AltModifier); }, {Kind::Command, 1427}},
    {"ClickContinue",
     [](auto& v) { QTest::mouseClick(v.Dialog().Control(1425), Qt::LeftButton); },
     {Kind::Command, 1425}},
    {"ContextOpen", [](auto& v) { ContextMenu(v, "打开"); }, {Kind::Command, 32776}},
    {"ContextExit", [](auto& v) { ContextMenu(v, "退出"); }, {Kind::Command, 32774}},
    {"TrayMenuOpen", [](auto& v) { TrayMenu(v, "打开"); }, {Kind::Command, 32776}},
    {"TrayMenuExit", [](auto& v) { TrayMenu(v, "退出"); }, {Kind::Command, 32774}},
    {"TrayDoubleClick",
     [](auto& v) { Tray(v, QSystemTrayIcon::DoubleClick); },
     {Kind::TrayMouse, Event::kTrayDoubleClick}},
    {"TrayRightClick",
     [](auto& v) { Tray(v, QSystemTrayIcon::Context); },
     {Kind::TrayMouse, Event::kTrayRightClick}},
    {"TrayClick",
     [](auto& v) { Tray(v, QSystemTrayIcon::Trigger); },
     {Kind::TrayMouse, Event::kTrayOther}},
    {"TrayMiddleClick",
     [](auto& v) { Tray(v, QSystemTrayIcon::MiddleClick); },
     {Kind::TrayMouse, Event::kTrayOther}},
};

// Case names become test names, e.g. Cases/Input.PostsOneEvent/AltT.
INSTANTIATE_TEST_SUITE_P(Cases, Input, testing::ValuesIn(kInputs),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
