// Pure INI text functions with the semantics of the Windows private-profile calls.
// They work on the bytes of a whole file and never touch the file system.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace platform {

// The raw value of (section, key): everything after the first "=" of the first matching key
// line in the first matching section, or nothing when the file, section or key is missing.
// Names are matched without regard to ASCII case, after dropping their outer spaces.
std::optional<std::string_view> FindIniValue(std::string_view text, std::string_view section,
                                             std::string_view key);

// The file text with (section, key) set to value; every other byte stays as it was.
// The caller has checked that the names and the value hold no line break.
std::string SetIniValue(std::string_view text, std::string_view section, std::string_view key,
                        std::string_view value);

// A raw value as the string read delivers it: cut at a NUL, trimmed of blanks, one pair of
// matching outer quotes removed. No length cut.
std::string_view CleanIniValue(std::string_view raw);

// Cuts text to at most limit bytes of code page 936 without splitting a multi-byte character.
std::string_view CutCp936(std::string_view text, std::size_t limit);

// The integer read of a cleaned value: optional sign, decimal digits (or hex after "0x"),
// stopping at the first other character, wrapping at 32 bits.
std::int32_t ParseIniInt(std::string_view cleaned);

// Names given by callers lose their outer spaces (0x20 only).
std::string_view TrimSpaces(std::string_view name);

}  // namespace platform
