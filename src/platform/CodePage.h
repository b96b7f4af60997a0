// Conversions between code page 936, UTF-8 and UTF-16LE, for the places that display or store
// text and for exchange files written in UTF-16. Exchange-file values themselves stay code
// page 936 bytes. Code page 936 is the Windows one (0x80 is the euro sign), not GB18030.
#pragma once

#include <string>
#include <string_view>

namespace platform {

// A byte sequence that is not code page 936 becomes U+FFFD.
std::string Cp936ToUtf8(std::string_view text);
// A character code page 936 cannot hold becomes "?".
std::string Utf8ToCp936(std::string_view text);

// As the Windows conversions with their default character: a character code page 936 cannot
// hold, or a unit that is no character (a lone surrogate), becomes one "?"; a trailing odd
// byte is dropped.
std::string Utf16LeToCp936(std::string_view utf16le);
// A byte sequence that is not code page 936 becomes "?".
std::string Cp936ToUtf16Le(std::string_view text);

}  // namespace platform
