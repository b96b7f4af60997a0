/*
 * Measures and shapes UTF-8 text for a terminal. A private decoder turns each character into its
 * code point, or into U+FFFD for a single malformed byte. Widths come from a range table of wide
 * characters and a short list of zero-width ones. FitCell and DisplayWidth build on that decoder,
 * and FormatTable pads each column to its widest cell.
 */
#include "printlog/TextTable.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <utility>

namespace printlog {
namespace {

constexpr char32_t kReplacement = 0xFFFD;
constexpr std::string_view kEllipsis = "…";

struct Decoded {
    char32_t code;
    std::size_t length;  // bytes taken from the input
};

// One character at the start of a non-empty text; anything malformed is one byte of U+FFFD.
Decoded DecodeOne(std::string_view s) {
    const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(s[i]); };
    const unsigned char lead = byte(0);
    // ASCII is its own code point, one byte.
    if (lead < 0x80) return {lead, 1};
    std::size_t length = 0;
    char32_t code = 0;
    char32_t minimum = 0;
    // The lead byte gives the length and its payload bits. The bytes E4 B8 AD ("中") give length 3,
    // code 4, then 0x138, then 0x4E2D.
    if ((lead & 0xE0) == 0xC0) {
        length = 2, code = lead & 0x1Fu, minimum = 0x80;
    } else if ((lead & 0xF0) == 0xE0) {
        length = 3, code = lead & 0x0Fu, minimum = 0x800;
    } else if ((lead & 0xF8) == 0xF0) {
        length = 4, code = lead & 0x07u, minimum = 0x10000;
    } else {
        // A continuation byte or an invalid lead byte standing alone.
        return {kReplacement, 1};
    }
    // A sequence cut off by the end of the text.
    if (s.size() < length) return {kReplacement, 1};
    for (std::size_t i = 1; i < length; ++i) {
        // Only the lead byte is consumed, so the byte found here is decoded afresh in the next
        // step.
        if ((byte(i) & 0xC0) != 0x80) return {kReplacement, 1};
        code = (code << 6) | (byte(i) & 0x3Fu);
    }
    // Overlong forms (C0 80 gives 0, below 0x80), values past U+10FFFF and surrogates are all
    // rejected.
    if (code < minimum || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) {
        return {kReplacement, 1};
    }
    return {code, length};
}

bool IsWide(char32_t c) {
    // Inclusive ranges, checked one by one.
    static constexpr std::array<std::pair<char32_t, char32_t>, 13> kWide{{
        {0x1100, 0x115F},
        {0x2E80, 0x303E},
        {0x3041, 0x33FF},
        {0x3400, 0x4DBF},
        {0x4E00, 0x9FFF},
        {0xA000, 0xA4CF},
        {0xAC00, 0xD7A3},
        {0xF900, 0xFAFF},
        {0xFE30, 0xFE4F},
        {0xFF00, 0xFF60},
        {0xFFE0, 0xFFE6},
        {0x1F300, 0x1F64F},
        {0x20000, 0x3FFFD},
    }};
    return std::any_of(kWide.begin(), kWide.end(),
                       [c](const auto& r) { return c >= r.first && c <= r.second; });
}

bool IsZeroWidth(char32_t c) {
    // Combining marks, zero-width and direction marks, and the byte order mark take no column.
    return (c >= 0x0300 && c <= 0x036F) || (c >= 0x200B && c <= 0x200F) || c == 0xFEFF;
}

std::size_t Width(char32_t c) {
    if (IsZeroWidth(c)) return 0;
    return IsWide(c) ? 2 : 1;
}

// Called only with valid code points, either decoded or the replacement.
void AppendUtf8(std::string& out, char32_t c) {
    const auto put = [&](std::uint32_t b) { out += static_cast<char>(b); };
    if (c < 0x80) {
        put(c);
    } else if (c < 0x800) {
        put(0xC0 | (c >> 6)), put(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        put(0xE0 | (c >> 12)), put(0x80 | ((c >> 6) & 0x3F)), put(0x80 | (c & 0x3F));
    } else {
        put(0xF0 | (c >> 18)), put(0x80 | ((c >> 12) & 0x3F)), put(0x80 | ((c >> 6) & 0x3F));
        put(0x80 | (c & 0x3F));
    }
}

}  // namespace

// Each malformed byte counts as a U+FFFD of width 1.
std::size_t DisplayWidth(std::string_view utf8) {
    std::size_t width = 0;
    while (!utf8.empty()) {
        const Decoded d = DecodeOne(utf8);
        width += Width(d.code);
        utf8.remove_prefix(d.length);
    }
    return width;
}

std::string ReplaceInvalidUtf8(std::string_view utf8) {
    std::string valid;
    valid.reserve(utf8.size());
    while (!utf8.empty()) {
        const Decoded d = DecodeOne(utf8);
        // A length of 1 separates a malformed byte from a real U+FFFD in the input, which is 3
        // bytes and is copied as it is.
        if (d.code == kReplacement && d.length == 1) {
            AppendUtf8(valid, kReplacement);
        } else {
            valid.append(utf8.substr(0, d.length));
        }
        utf8.remove_prefix(d.length);
    }
    return valid;
}

std::string FitCell(std::string_view utf8, std::size_t maxWidth) {
    std::string clean;
    while (!utf8.empty()) {
        Decoded d = DecodeOne(utf8);
        utf8.remove_prefix(d.length);
        // C0 controls, DEL and C1 controls become spaces, so a tab or newline in a value cannot
        // break a row.
        if (d.code < 0x20 || (d.code >= 0x7F && d.code < 0xA0)) d.code = U' ';
        AppendUtf8(clean, d.code);
    }
    // A maxWidth of 0 means no limit.
    if (DisplayWidth(clean) <= maxWidth || maxWidth == 0) return clean;

    std::string cut;
    std::size_t width = 0;
    std::string_view rest = clean;
    // The "…" takes one column. With maxWidth 5 and "中文打印机" (width 10), room is 4: 中文 fits and 打
    // would make 6, giving "中文…".
    const std::size_t room = maxWidth - DisplayWidth(kEllipsis);
    while (!rest.empty()) {
        const Decoded d = DecodeOne(rest);
        // Stops at the first character that does not fit, so the result may be one column narrower
        // than maxWidth.
        if (width + Width(d.code) > room) break;
        width += Width(d.code);
        cut.append(rest.substr(0, d.length));
        rest.remove_prefix(d.length);
    }
    return cut.append(kEllipsis);
}

std::string FormatTable(const std::vector<std::string>& header,
                        const std::vector<std::vector<std::string>>& rows) {
    std::vector<std::size_t> widths;
    const auto measure = [&](const std::vector<std::string>& cells) {
        // A row with more cells than the header adds columns.
        if (widths.size() < cells.size()) widths.resize(cells.size(), 0);
        for (std::size_t i = 0; i < cells.size(); ++i) {
            widths[i] = std::max(widths[i], DisplayWidth(cells[i]));
        }
    };
    measure(header);
    for (const auto& row : rows) measure(row);

    std::string out;
    const auto line = [&](const std::vector<std::string>& cells) {
        std::string text;
        for (std::size_t i = 0; i < cells.size(); ++i) {
            if (i > 0) text += "  ";
            text += cells[i];
            // Cells are padded by their display width, not their byte count.
            text.append(widths[i] - DisplayWidth(cells[i]), ' ');
        }
        while (!text.empty() && text.back() == ' ') text.pop_back();
        out += text + '\n';
    };
    line(header);
    std::vector<std::string> rule;
    // The dashes of each column are as wide as that column.
    for (const std::size_t w : widths) rule.emplace_back(w, '-');
    line(rule);
    for (const auto& row : rows) line(row);
    return out;
}

}  // namespace printlog
