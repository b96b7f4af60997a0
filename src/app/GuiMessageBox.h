#pragma once

#include "context/MessageBox.h"

namespace app {

// The failure message as a Qt message box when a display is reachable and the GUI module
// loads, else "caption: body" on standard error. Qt is loaded only when a box is shown.
class GuiMessageBox : public context::MessageBox {
  public:
    void ShowError(const std::string& caption, const std::string& text) override;
};

}  // namespace app
