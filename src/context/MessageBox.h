#pragma once

#include <string>

namespace context {

// The command mode's failure message: an error box with an OK button, or, without a
// display, a line on standard error. Texts are code page 936.
class MessageBox {
  public:
    virtual ~MessageBox() = default;
    // Returns once the user has closed the box.
    virtual void ShowError(const std::string& caption, const std::string& text) = 0;
};

}  // namespace context
