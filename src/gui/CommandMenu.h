// Menu 841 ("状态窗口": "打开", "退出"): a choice goes to the rules as a command.
#pragma once

#include <QMenu>

#include "monitor/WindowEvents.h"

namespace gui {

inline constexpr int kOpenCommand = 32776;
inline constexpr int kExitCommand = 32774;

class CommandMenu : public QMenu {
    Q_OBJECT

  public:
    explicit CommandMenu(monitor::WindowEvents& events, QWidget* parent = nullptr);
};

}  // namespace gui
