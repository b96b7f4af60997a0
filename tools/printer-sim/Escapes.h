// The byte escapes shared by scenario files and the command log.
#pragma once

#include <string>
#include <string_view>

namespace printersim {

// Turns \r \n \t \0 \xHH \\ \{ \} and the repeat form {TEXT*N} into bytes.
// Throws std::invalid_argument with a readable reason on a malformed escape.
std::string DecodeEscapes(std::string_view text);

// The inverse for logs: printable ASCII stays, everything else becomes an escape that
// DecodeEscapes reads back, so a logged command can be pasted into a scenario.
std::string EscapeForLog(std::string_view bytes);

}  // namespace printersim
