// A plain-text table for a terminal: columns padded to the widest cell, where Chinese
// characters take two columns.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace printlog {

// Terminal columns of a UTF-8 text: wide (East Asian) characters 2, combining marks 0,
// others 1. A byte that is not valid UTF-8 counts as one character.
std::size_t DisplayWidth(std::string_view utf8);

// The text with every byte that is not part of valid UTF-8 replaced by U+FFFD.
std::string ReplaceInvalidUtf8(std::string_view utf8);

// A cell as it can be shown: invalid bytes become U+FFFD, control characters a space, and a
// text wider than maxWidth is cut to fit with "…" at its end.
std::string FitCell(std::string_view utf8, std::size_t maxWidth);

// Header, a rule of dashes, then the rows; two spaces between columns, no trailing blanks.
// Cells are shown as given: fit them first.
std::string FormatTable(const std::vector<std::string>& header,
                        const std::vector<std::vector<std::string>>& rows);

}  // namespace printlog
