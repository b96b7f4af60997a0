// The window's texts the package ships (packaging/messages.ini, UTF-8), built in.
#pragma once

#include <string_view>

namespace setup {

std::string_view MessagesUtf8();

}  // namespace setup
