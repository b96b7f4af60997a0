// The pictures and icons of res/, compiled into the module.
#pragma once

#include <QIcon>
#include <QPixmap>

#include "monitor/MonitorView.h"

namespace gui {

class Resources {
  public:
    // The status picture for a device pixel ratio: the sharp @2x drawing above a ratio of 1.
    static QPixmap Picture(monitor::Picture picture, qreal devicePixelRatio);
    static QIcon Tray(monitor::TrayState::Mark mark);
    // The window shows the tray's printer.
    static QIcon Window() { return Tray(monitor::TrayState::Mark::None); }

  private:
    static void Load();
};

}  // namespace gui
