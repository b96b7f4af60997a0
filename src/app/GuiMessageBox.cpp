/*
 * Shows a failure message from the context. Both texts are converted from code page 936 to UTF-8,
 * then shown in the GUI module's modal box when a display is reachable and the module loads;
 * otherwise they go to standard error.
 */
#include "app/GuiMessageBox.h"

#include <cstdio>

#include "app/GuiModule.h"
#include "platform/CodePage.h"
#include "platform/Display.h"

namespace app {

void GuiMessageBox::ShowError(const std::string& caption, const std::string& text) {
    const std::string captionUtf8 = platform::Cp936ToUtf8(caption);
    const std::string textUtf8 = platform::Cp936ToUtf8(text);
    if (platform::DisplayReachable()) {
        if (const GuiModule* gui = GuiModule::Get()) {
            gui->showError(captionUtf8.c_str(), textUtf8.c_str());
            return;
        }
    }
    // The fallback drops carriage returns, so a body of "a\r\nb\r\n" prints as "caption: a\nb\n",
    // and a newline is added only when one is missing.
    std::string line = captionUtf8 + ": ";
    for (const char c : textUtf8) {
        if (c != '\r') line += c;
    }
    if (line.back() != '\n') line += '\n';
    std::fputs(line.c_str(), stderr);
}

}  // namespace app
