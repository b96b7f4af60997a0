/*
 * Finds and edits INI keys directly in a file's bytes. A cursor splits lines on CR LF, LF or CR,
 * and NextHeader jumps between section headers. Locate combines the two to find the first matching
 * section, its key line or its last key line. FindIniValue and SetIniValue build on Locate, while
 * the remaining functions clean, cut and parse the value text. Returned views point into the
 * caller's text, which must outlive them.
 */
#include "platform/IniText.h"

#include <algorithm>
#include <cstring>
#include <optional>

namespace platform {
namespace {

bool IsBlank(char c) {
    // Blanks are space, tab and vertical tab; CR and LF are never blanks.
    return c == ' ' || c == '\t' || c == '\v';
}

std::string_view TrimBlanks(std::string_view s) {
    while (!s.empty() && IsBlank(s.front())) s.remove_prefix(1);
    while (!s.empty() && IsBlank(s.back())) s.remove_suffix(1);
    return s;
}

char LowerAscii(char c) {
    // Only 'A' to 'Z' are folded; every other byte compares exactly as it is.
    return (c >= 'A' && c <= 'Z') ? static_cast<char>(c + 32) : c;
}

bool EqualNoCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (LowerAscii(a[i]) != LowerAscii(b[i])) return false;
    }
    return true;
}

// One physical line: [begin, contentEnd) is the text, [contentEnd, end) its line end.
struct Line {
    std::size_t begin = 0;
    std::size_t contentEnd = 0;
    std::size_t end = 0;
};

// Lines end in CR LF, LF or CR.
class LineCursor {
  public:
    LineCursor(std::string_view text, std::size_t from) : m_text(text), m_pos(from) {}

    bool Next(Line& line) {
        const std::size_t n = m_text.size();
        if (m_pos >= n) return false;
        line.begin = m_pos;
        // memchr for LF, then for a CR in front of it: far cheaper than a byte loop.
        const char* base = m_text.data();
        // The CR is searched only before the LF, so "a\rb\n" ends its first line at the CR, while
        // "a\r\n" is one line whose end spans both bytes.
        const void* lf = std::memchr(base + m_pos, '\n', n - m_pos);
        const std::size_t lfAt =
            lf ? static_cast<std::size_t>(static_cast<const char*>(lf) - base) : n;
        const void* cr = std::memchr(base + m_pos, '\r', lfAt - m_pos);
        if (cr) {
            const auto crAt = static_cast<std::size_t>(static_cast<const char*>(cr) - base);
            line.contentEnd = crAt;
            line.end = (lf && crAt + 1 == lfAt) ? lfAt + 1 : crAt + 1;
        } else {
            line.contentEnd = lfAt;
            // A last line without a line end runs to the end of the text, with contentEnd equal to
            // end.
            line.end = lf ? lfAt + 1 : n;
        }
        m_pos = line.end;
        return true;
    }

  private:
    std::string_view m_text;
    std::size_t m_pos;
};

enum class LineKind { Other, Comment, Key };

struct Parsed {
    LineKind kind = LineKind::Other;
    std::string_view name;  // the key
};

// A line inside a section body (headers end the body, so none appear here).
Parsed ParseLine(std::string_view content) {
    Parsed p;
    std::size_t first = 0;
    while (first < content.size() && IsBlank(content[first])) ++first;
    // A ';' after blanks marks a comment, and such a line is never a key even if it holds '='.
    if (first < content.size() && content[first] == ';') {
        p.kind = LineKind::Comment;
        return p;
    }
    // Any other line holding '=' is a key named by the blank-trimmed text before its first '='; a
    // line without '=' is Other and is skipped.
    const std::size_t eq = content.find('=');
    if (eq != std::string_view::npos) {
        p.kind = LineKind::Key;
        p.name = TrimBlanks(content.substr(0, eq));
    }
    return p;
}

// A section header: a line whose first non-blank character is "[".
struct Header {
    std::size_t begin = 0;  // start of its line
    std::size_t end = 0;    // end of its line, line end included
    bool terminated = false;
    std::string_view name;
};

bool IsLineEnd(char c) {
    return c == '\n' || c == '\r';
}

// The first header whose line starts at or after pos. Headers are rare, so this jumps from
// "[" to "[" instead of walking every line.
std::optional<Header> NextHeader(std::string_view text, std::size_t pos) {
    while (pos < text.size()) {
        const std::size_t bracket = text.find('[', pos);
        if (bracket == std::string_view::npos) return std::nullopt;
        std::size_t begin = bracket;
        while (begin > 0 && IsBlank(text[begin - 1])) --begin;
        pos = bracket + 1;
        // A '[' counts only when nothing but blanks stands between it and the start of its line;
        // otherwise the search resumes just after it.
        if (begin != 0 && !IsLineEnd(text[begin - 1])) continue;
        std::size_t contentEnd = bracket + 1;
        while (contentEnd < text.size() && !IsLineEnd(text[contentEnd])) ++contentEnd;
        std::string_view rest = text.substr(bracket + 1, contentEnd - bracket - 1);
        Header h;
        h.begin = begin;
        // The name runs to the first ']' and is trimmed; with no ']' the rest of the line is the
        // name.
        h.name = TrimBlanks(rest.substr(0, rest.find(']')));
        h.end = contentEnd;
        if (h.end < text.size()) {
            // A CR LF pair is one line end of two bytes; a lone CR or LF is one byte.
            h.end +=
                (text[h.end] == '\r' && h.end + 1 < text.size() && text[h.end + 1] == '\n') ? 2 : 1;
        }
        h.terminated = h.end > contentEnd;
        return h;
    }
    return std::nullopt;
}

// Where the requested section and key sit in the text.
struct Location {
    bool sectionFound = false;
    std::size_t headerEnd = 0;      // end of the section's header line (with its line end)
    bool headerTerminated = false;  // the header line has a line end
    bool keyFound = false;
    Line keyLine;
    std::string_view keyName;    // the key's spelling in the file
    std::size_t lastKeyEnd = 0;  // end of the section's last key line, 0 when none
    bool lastKeyTerminated = false;
};

Location Locate(std::string_view text, std::string_view section, std::string_view key) {
    Location loc;
    // Headers are skipped until one matches the section name without regard to ASCII case.
    std::optional<Header> header = NextHeader(text, 0);
    while (header && !EqualNoCase(header->name, section)) header = NextHeader(text, header->end);
    if (!header) return loc;  // only the first matching section is ever searched
    loc.sectionFound = true;
    loc.headerEnd = header->end;
    loc.headerTerminated = header->terminated;

    const std::optional<Header> next = NextHeader(text, header->end);
    // The body ends where the next header's line begins; cutting the view there keeps the cursor
    // out of the next section.
    const std::size_t bodyEnd = next ? next->begin : text.size();
    const std::string_view body = text.substr(0, bodyEnd);
    LineCursor cursor(body, header->end);
    Line line;
    while (cursor.Next(line)) {
        const Parsed p = ParseLine(body.substr(line.begin, line.contentEnd - line.begin));
        if (p.kind != LineKind::Key) continue;
        if (EqualNoCase(p.name, key)) {
            loc.keyFound = true;
            loc.keyLine = line;
            loc.keyName = p.name;
            return loc;
        }
        // Each non-matching key moves the insertion point for a new key to just after it; comments
        // and blank lines do not.
        loc.lastKeyEnd = line.end;
        loc.lastKeyTerminated = line.end > line.contentEnd;
    }
    return loc;
}

bool IsDoubleByteLead(unsigned char c) {
    return c >= 0x81 && c <= 0xFE;
}

}  // namespace

// Only 0x20 is trimmed, unlike TrimBlanks, so a tab in a caller's name stays part of the name.
std::string_view TrimSpaces(std::string_view name) {
    while (!name.empty() && name.front() == ' ') name.remove_prefix(1);
    while (!name.empty() && name.back() == ' ') name.remove_suffix(1);
    return name;
}

std::optional<std::string_view> FindIniValue(std::string_view text, std::string_view section,
                                             std::string_view key) {
    // With the names trimmed, " Key " finds the line "Key = 1".
    const Location loc = Locate(text, TrimSpaces(section), TrimSpaces(key));
    if (!loc.keyFound) return std::nullopt;
    const std::string_view content =
        text.substr(loc.keyLine.begin, loc.keyLine.contentEnd - loc.keyLine.begin);
    // The value keeps its blanks and quotes for CleanIniValue: for "a = 1" it is " 1".
    return content.substr(content.find('=') + 1);
}

std::string SetIniValue(std::string_view text, std::string_view section, std::string_view key,
                        std::string_view value) {
    section = TrimSpaces(section);
    key = TrimSpaces(key);
    const Location loc = Locate(text, section, key);
    std::string out;
    out.reserve(text.size() + section.size() + key.size() + value.size() + 8);

    // An existing key line is replaced whole, keeps the file's spelling of the name and always
    // ends in CR LF, whatever its old line end was.
    if (loc.keyFound) {
        out.append(text.substr(0, loc.keyLine.begin));
        out.append(loc.keyName).append("=").append(value).append("\r\n");
        out.append(text.substr(loc.keyLine.end));
        return out;
    }
    if (loc.sectionFound) {
        // A new key goes after the section's last key, so comments and blank lines below it stay
        // below; with no keys it goes right after the header.
        const bool afterKey = loc.lastKeyEnd != 0;
        const std::size_t at = afterKey ? loc.lastKeyEnd : loc.headerEnd;
        const bool terminated = afterKey ? loc.lastKeyTerminated : loc.headerTerminated;
        out.append(text.substr(0, at));
        // A header or key on an unterminated last line gets CR LF first, so the new key starts its
        // own line.
        if (!terminated) out.append("\r\n");
        out.append(key).append("=").append(value).append("\r\n");
        out.append(text.substr(at));
        return out;
    }
    out.append(text);
    // A last line without its line end gets one; a CR alone already ends a line.
    if (!text.empty() && text.back() != '\n' && text.back() != '\r') out.append("\r\n");
    // A missing section is appended at the end of the file with the key under it.
    out.append("[").append(section).append("]\r\n");
    out.append(key).append("=").append(value).append("\r\n");
    return out;
}

std::string_view CleanIniValue(std::string_view raw) {
    raw = raw.substr(0, raw.find('\0'));
    raw = TrimBlanks(raw);
    // " 'abc' " becomes abc, but "'abc\"" keeps both quotes because they differ.
    if (raw.size() >= 2 && (raw.front() == '"' || raw.front() == '\'') &&
        raw.back() == raw.front()) {
        raw = raw.substr(1, raw.size() - 2);
    }
    return raw;
}

std::string_view CutCp936(std::string_view text, std::size_t limit) {
    if (text.size() <= limit) return text;
    std::size_t i = 0;
    while (i < text.size()) {
        std::size_t width = 1;
        const auto c = static_cast<unsigned char>(text[i]);
        // A lead byte that is the very last byte counts as one byte wide.
        if (IsDoubleByteLead(c) && i + 1 < text.size()) width = 2;
        // For "a" followed by a two-byte character and a limit of 2, the character would end at
        // byte 3, so the cut gives just "a".
        if (i + width > limit) break;
        i += width;
    }
    return text.substr(0, std::min(i, limit));
}

std::int32_t ParseIniInt(std::string_view s) {
    std::size_t i = 0;
    while (i < s.size() && IsBlank(s[i])) ++i;
    bool negative = false;
    if (i < s.size() && (s[i] == '+' || s[i] == '-')) {
        negative = s[i] == '-';
        ++i;
    }
    std::uint32_t value = 0;
    // Hex needs a lowercase "0x" right after the sign; "0X1" parses as decimal 0 and stops at the
    // X. With no digits, as in "abc", the result is 0.
    if (i + 1 < s.size() && s[i] == '0' && s[i + 1] == 'x') {
        for (i += 2; i < s.size(); ++i) {
            const char c = LowerAscii(s[i]);
            unsigned digit = 0;
            if (c >= '0' && c <= '9') {
                digit = static_cast<unsigned>(c - '0');
            } else if (c >= 'a' && c <= 'f') {
                digit = static_cast<unsigned>(c - 'a' + 10);
            } else {
                break;
            }
            // Digits accumulate in unsigned arithmetic, so overflow wraps modulo 2^32 instead of
            // being undefined.
            value = value * 16u + digit;
        }
    } else {
        for (; i < s.size() && s[i] >= '0' && s[i] <= '9'; ++i) {
            value = value * 10u + static_cast<unsigned>(s[i] - '0');
        }
    }
    // Negation is unsigned too: "-1" gives 0xFFFFFFFF, which the conversion turns into -1, as does
    // "4294967295".
    if (negative) value = 0u - value;
    return static_cast<std::int32_t>(value);
}

}  // namespace platform
