#include "platform/IniText.h"

#include <algorithm>

namespace platform {
namespace {

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\v'; }

std::string_view TrimBlanks(std::string_view s) {
    while (!s.empty() && IsBlank(s.front())) s.remove_prefix(1);
    while (!s.empty() && IsBlank(s.back())) s.remove_suffix(1);
    return s;
}

char LowerAscii(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c + 32) : c; }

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
    explicit LineCursor(std::string_view text) : m_text(text) {}

    bool Next(Line& line) {
        if (m_pos >= m_text.size()) return false;
        line.begin = m_pos;
        std::size_t i = m_pos;
        const std::size_t n = m_text.size();
        while (i < n && m_text[i] != '\n' && m_text[i] != '\r') ++i;
        line.contentEnd = i;
        if (i < n) {
            i += (m_text[i] == '\r' && i + 1 < n && m_text[i + 1] == '\n') ? 2 : 1;
        }
        line.end = i;
        m_pos = i;
        return true;
    }

private:
    std::string_view m_text;
    std::size_t m_pos = 0;
};

enum class LineKind { Other, Header, Comment, Key };

struct Parsed {
    LineKind kind = LineKind::Other;
    std::string_view name;   // section name or key
    std::size_t valueAt = 0; // offset of the value in the line's content (key lines)
};

Parsed ParseLine(std::string_view content) {
    Parsed p;
    std::size_t first = 0;
    while (first < content.size() && IsBlank(content[first])) ++first;
    if (first < content.size() && content[first] == '[') {
        std::string_view rest = content.substr(first + 1);
        p.kind = LineKind::Header;
        p.name = TrimBlanks(rest.substr(0, rest.find(']')));
        return p;
    }
    if (first < content.size() && content[first] == ';') {
        p.kind = LineKind::Comment;
        return p;
    }
    const std::size_t eq = content.find('=');
    if (eq != std::string_view::npos) {
        p.kind = LineKind::Key;
        p.name = TrimBlanks(content.substr(0, eq));
        p.valueAt = eq + 1;
    }
    return p;
}

// Where the requested section and key sit in the text.
struct Location {
    bool sectionFound = false;
    std::size_t headerEnd = 0;      // end of the section's header line (with its line end)
    bool headerTerminated = false;  // the header line has a line end
    bool keyFound = false;
    Line keyLine;
    std::string_view keyName;       // the key's spelling in the file
    std::size_t lastKeyEnd = 0;     // end of the section's last key line, 0 when none
    bool lastKeyTerminated = false;
};

Location Locate(std::string_view text, std::string_view section, std::string_view key) {
    Location loc;
    LineCursor cursor(text);
    Line line;
    bool inSection = false;
    while (cursor.Next(line)) {
        const std::string_view content = text.substr(line.begin, line.contentEnd - line.begin);
        const Parsed p = ParseLine(content);
        if (p.kind == LineKind::Header) {
            if (inSection) break;  // only the first matching section is searched
            if (EqualNoCase(p.name, section)) {
                inSection = true;
                loc.sectionFound = true;
                loc.headerEnd = line.end;
                loc.headerTerminated = line.end > line.contentEnd;
            }
            continue;
        }
        if (!inSection || p.kind != LineKind::Key) continue;
        if (!loc.keyFound && EqualNoCase(p.name, key)) {
            loc.keyFound = true;
            loc.keyLine = line;
            loc.keyName = p.name;
            return loc;  // nothing after the first match matters to a reader or a writer
        }
        loc.lastKeyEnd = line.end;
        loc.lastKeyTerminated = line.end > line.contentEnd;
    }
    return loc;
}

bool IsDoubleByteLead(unsigned char c) { return c >= 0x81 && c <= 0xFE; }

}  // namespace

std::string_view TrimSpaces(std::string_view name) {
    while (!name.empty() && name.front() == ' ') name.remove_prefix(1);
    while (!name.empty() && name.back() == ' ') name.remove_suffix(1);
    return name;
}

std::optional<std::string_view> FindIniValue(std::string_view text, std::string_view section,
                                             std::string_view key) {
    const Location loc = Locate(text, TrimSpaces(section), TrimSpaces(key));
    if (!loc.keyFound) return std::nullopt;
    const std::string_view content =
        text.substr(loc.keyLine.begin, loc.keyLine.contentEnd - loc.keyLine.begin);
    return content.substr(content.find('=') + 1);
}

std::string SetIniValue(std::string_view text, std::string_view section, std::string_view key,
                        std::string_view value) {
    section = TrimSpaces(section);
    key = TrimSpaces(key);
    const Location loc = Locate(text, section, key);
    std::string out;
    out.reserve(text.size() + section.size() + key.size() + value.size() + 8);

    if (loc.keyFound) {
        out.append(text.substr(0, loc.keyLine.begin));
        out.append(loc.keyName).append("=").append(value).append("\r\n");
        out.append(text.substr(loc.keyLine.end));
        return out;
    }
    if (loc.sectionFound) {
        const bool afterKey = loc.lastKeyEnd != 0;
        const std::size_t at = afterKey ? loc.lastKeyEnd : loc.headerEnd;
        const bool terminated = afterKey ? loc.lastKeyTerminated : loc.headerTerminated;
        out.append(text.substr(0, at));
        if (!terminated) out.append("\r\n");
        out.append(key).append("=").append(value).append("\r\n");
        out.append(text.substr(at));
        return out;
    }
    out.append(text);
    // A last line without its line end gets one; a CR alone already ends a line.
    if (!text.empty() && text.back() != '\n' && text.back() != '\r') out.append("\r\n");
    out.append("[").append(section).append("]\r\n");
    out.append(key).append("=").append(value).append("\r\n");
    return out;
}

std::string_view CleanIniValue(std::string_view raw) {
    raw = raw.substr(0, raw.find('\0'));
    raw = TrimBlanks(raw);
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
        if (IsDoubleByteLead(c) && i + 1 < text.size()) {
            const auto c2 = static_cast<unsigned char>(text[i + 1]);
            width = (c2 >= 0x30 && c2 <= 0x39) ? 4 : 2;  // GB18030 four-byte form
        }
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
    if (i + 1 < s.size() && s[i] == '0' && (s[i + 1] == 'x' || s[i + 1] == 'X')) {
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
            value = value * 16u + digit;
        }
    } else {
        for (; i < s.size() && s[i] >= '0' && s[i] <= '9'; ++i) {
            value = value * 10u + static_cast<unsigned>(s[i] - '0');
        }
    }
    if (negative) value = 0u - value;
    return static_cast<std::int32_t>(value);
}

}  // namespace platform
