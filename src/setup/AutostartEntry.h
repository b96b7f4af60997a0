// The desktop entry that starts a monitor's window when the user logs in.
#pragma once

#include <string>

#include "transport/Build.h"

namespace setup {

// The file of the user's autostart entry: $XDG_CONFIG_HOME/autostart, else ~/.config/autostart;
// empty without either.
std::string AutostartFile();

// The entry's text. monitor: the program's absolute path. root: the root to pass on in
// KMX4410RS_ROOT, or empty when the monitor finds it by itself.
std::string AutostartEntry(transport::Build build, const std::string& monitor,
                           const std::string& root);

// One argument of an Exec line, quoted where the desktop entry rules want it and with the
// escapes of a string value applied.
std::string ExecArgument(const std::string& argument);

}  // namespace setup
