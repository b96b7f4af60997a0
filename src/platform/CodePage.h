// Conversions between code page 936 (as GB18030), UTF-8 and UTF-16LE, for the places that
// display or store text. Exchange-file values themselves stay code page 936 bytes.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace platform {

// Lenient: a byte sequence that is not code page 936 becomes U+FFFD.
std::string Cp936ToUtf8(std::string_view text);
// Lenient: a character code page 936 cannot hold becomes "?".
std::string Utf8ToCp936(std::string_view text);

// Exact: nothing when the input does not convert.
std::optional<std::string> Utf16LeToCp936(std::string_view utf16le);
std::optional<std::string> Cp936ToUtf16Le(std::string_view text);
std::optional<std::string> Utf16LeToUtf8(std::string_view utf16le);

}  // namespace platform
