// A UTF-16LE INI file (byte-order mark FF FE) as the profile calls see it: code page 936
// text, converted as Windows converts ("?" for what code page 936 cannot hold). A change is
// written back line by line: the lines it touches are converted from code page 936, every
// other line keeps its UTF-16 units exactly, characters outside code page 936 included.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

class Utf16IniText {
  public:
    static bool Is(std::string_view fileBytes);

    // fileBytes: the whole file, byte-order mark included.
    explicit Utf16IniText(std::string_view fileBytes);

    const std::string& Text() const { return m_text; }

    // The file's bytes once Text() has become edited through one contiguous change (what a
    // profile write makes). Nothing when the file cannot be written back without touching
    // other lines: a file cut in the middle of a unit.
    std::optional<std::string> Encode(std::string_view edited) const;

  private:
    struct Line {
        std::size_t begin;
        std::size_t contentEnd;
        std::size_t end;
    };

    std::string m_units;  // after the byte-order mark
    std::string m_text;
    std::vector<Line> m_unitLines;  // byte offsets into m_units
    std::vector<Line> m_textLines;
};

}  // namespace platform
