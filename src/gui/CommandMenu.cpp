/*
 * Builds the status window's context menu, whose two items each post a Command event with their
 * command number to the window's event queue.
 */
#include "gui/CommandMenu.h"

#include <QAction>

namespace gui {

CommandMenu::CommandMenu(monitor::WindowEvents& events, QWidget* parent)
    : QMenu(QStringLiteral("状态窗口"), parent) {
    const auto add = [this, &events](const QString& text, int command) {
        QAction* action = addAction(text);
        // The lambda reaches the queue through the reference passed to the constructor, so that
        // queue must outlive the menu.
        connect(action, &QAction::triggered, this, [&events, command] {
            events.Post({monitor::Event::Kind::Command, command});
        });
    };
    add(QStringLiteral("打开"), kOpenCommand);
    add(QStringLiteral("退出"), kExitCommand);
}

}  // namespace gui
