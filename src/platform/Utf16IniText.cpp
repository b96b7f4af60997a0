#include "platform/Utf16IniText.h"

#include "platform/CodePage.h"

namespace platform {
namespace {

constexpr std::string_view kBom = "\xFF\xFE";

// Lines as the profile calls split them: each ends in CR LF, LF or CR; the last may have no
// end. Width is the size of one unit: 1 for bytes, 2 for UTF-16LE.
template <typename Line>
std::vector<Line> SplitLines(std::string_view data, std::size_t width) {
    const auto unit = [&](std::size_t at) -> unsigned {
        unsigned u = static_cast<unsigned char>(data[at]);
        if (width == 2) u |= static_cast<unsigned>(static_cast<unsigned char>(data[at + 1])) << 8;
        return u;
    };
    std::vector<Line> lines;
    std::size_t begin = 0;
    const std::size_t size = data.size() - data.size() % width;
    for (std::size_t at = 0; at < size; at += width) {
        const unsigned u = unit(at);
        if (u != '\r' && u != '\n') continue;
        std::size_t end = at + width;
        if (u == '\r' && end < size && unit(end) == '\n') end += width;
        lines.push_back({begin, at, end});
        begin = end;
        at = end - width;
    }
    if (begin < size) lines.push_back({begin, size, size});
    return lines;
}

}  // namespace

bool Utf16IniText::Is(std::string_view fileBytes) {
    return fileBytes.starts_with(kBom);
}

Utf16IniText::Utf16IniText(std::string_view fileBytes)
    : m_units(fileBytes.substr(kBom.size())),
      m_text(Utf16LeToCp936(m_units)),
      m_unitLines(SplitLines<Line>(m_units, 2)),
      m_textLines(SplitLines<Line>(m_text, 1)) {}

std::optional<std::string> Utf16IniText::Encode(std::string_view edited) const {
    // Line ends convert one to one, and no code page 936 character holds a CR or LF byte, so
    // the lines of the text are the lines of the units; anything else is not written.
    if (m_units.size() % 2 != 0 || m_unitLines.size() != m_textLines.size()) return std::nullopt;
    const std::vector<Line> edit = SplitLines<Line>(edited, 1);
    const auto oldLine = [&](std::size_t i) {
        const Line& l = m_textLines[i];
        return std::string_view(m_text).substr(l.begin, l.end - l.begin);
    };
    const auto newLine = [&](std::size_t i) {
        return edited.substr(edit[i].begin, edit[i].end - edit[i].begin);
    };

    const std::size_t oldCount = m_textLines.size();
    std::size_t prefix = 0;
    while (prefix < oldCount && prefix < edit.size() && oldLine(prefix) == newLine(prefix))
        ++prefix;
    std::size_t suffix = 0;
    while (suffix < oldCount - prefix && suffix < edit.size() - prefix &&
           oldLine(oldCount - 1 - suffix) == newLine(edit.size() - 1 - suffix)) {
        ++suffix;
    }

    const auto unitsFrom = [&](std::size_t line) {
        return line < oldCount ? m_unitLines[line].begin : m_units.size();
    };
    std::string out(kBom);
    out.append(m_units, 0, unitsFrom(prefix));
    for (std::size_t i = prefix; i < edit.size() - suffix; ++i) {
        const Line& l = edit[i];
        const std::string_view content = edited.substr(l.begin, l.contentEnd - l.begin);
        const std::string_view ending = edited.substr(l.contentEnd, l.end - l.contentEnd);
        const bool sameContent =
            i == prefix && i < oldCount - suffix &&
            std::string_view(m_text).substr(
                m_textLines[i].begin, m_textLines[i].contentEnd - m_textLines[i].begin) == content;
        if (sameContent) {  // only its line end changed: keep the units of its text
            const Line& u = m_unitLines[i];
            out.append(m_units, u.begin, u.contentEnd - u.begin);
        } else {
            out.append(Cp936ToUtf16Le(content));
        }
        out.append(Cp936ToUtf16Le(ending));
    }
    if (suffix > 0) out.append(m_units, unitsFrom(oldCount - suffix));
    return out;
}

}  // namespace platform
