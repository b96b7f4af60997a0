/*
 * Turns scenario text with backslash escapes and {TEXT*N} repeats into raw bytes, and turns raw
 * bytes back into that escaped form for the command log. DecodeEscapes walks the text once,
 * passing a backslash to DecodeOne and an opening brace to DecodeRepeat. The repeated unit is
 * decoded by DecodePlain, which takes escapes but rejects braces, so repeats cannot nest.
 * Malformed input throws std::invalid_argument with its reason.
 */
#include "printer-sim/Escapes.h"

#include <charconv>
#include <stdexcept>

namespace printersim {
namespace {

// Bounds keep a typo such as {X*6000000000} from eating the machine.
constexpr std::size_t kMaxRepeat = 65536;
// This 1 MiB cap on the decoded output is checked before each repeat is expanded.
constexpr std::size_t kMaxDecoded = 1 << 20;

int HexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    // -1 marks a non-hex character, and DecodeOne rejects the escape when either digit is -1.
    return -1;
}

// Decodes the escape starting at text[pos] (a backslash); returns the index after it.
std::size_t DecodeOne(std::string_view text, std::size_t pos, std::string& out) {
    // A backslash as the last character has nothing to escape.
    if (pos + 1 >= text.size()) throw std::invalid_argument("a lone \\ at the end");
    const char c = text[pos + 1];
    switch (c) {
        case 'r':
            out += '\r';
            return pos + 2;
        case 'n':
            out += '\n';
            return pos + 2;
        case 't':
            out += '\t';
            return pos + 2;
        // \0 takes no further digits, so "\01" decodes to a zero byte followed by '1'.
        case '0':
            out += '\0';
            return pos + 2;
        case '\\':
        case '{':
        case '}':
            out += c;
            return pos + 2;
        case 'x':
            break;
        default:
            throw std::invalid_argument(std::string("unknown escape \\") + c);
    }
    const int high = pos + 2 < text.size() ? HexDigit(text[pos + 2]) : -1;
    const int low = pos + 3 < text.size() ? HexDigit(text[pos + 3]) : -1;
    if (high < 0 || low < 0) throw std::invalid_argument("\\x needs two hex digits");
    // Two digits give one byte: \x1B gives 1*16 + 11 = 27.
    out += static_cast<char>(high * 16 + low);
    return pos + 4;
}

std::string DecodePlain(std::string_view text);

// Decodes {TEXT*N} starting at text[pos] (a brace); returns the index after it.
std::size_t DecodeRepeat(std::string_view text, std::size_t pos, std::string& out) {
    std::size_t close = pos + 1;
    while (close < text.size() && text[close] != '}') close += text[close] == '\\' ? 2 : 1;
    if (close >= text.size()) throw std::invalid_argument("{ without its closing }");
    const std::string_view inner = text.substr(pos + 1, close - pos - 1);
    // The last star splits the unit from the count, so {a*b*3} repeats "a*b" three times.
    const std::size_t star = inner.rfind('*');
    if (star == std::string_view::npos)
        throw std::invalid_argument("{...} needs the form {TEXT*N}");
    const std::string_view digits = inner.substr(star + 1);
    std::size_t count = 0;
    const auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), count);
    // from_chars must use up every digit. An empty count, a sign, or "3x" is rejected, and so is
    // any count above 65536; a count of 0 gives nothing.
    if (digits.empty() || ec != std::errc() || end != digits.data() + digits.size() ||
        count > kMaxRepeat) {
        throw std::invalid_argument("the count in {TEXT*N} must be a number up to 65536");
    }
    const std::string unit = DecodePlain(inner.substr(0, star));
    // This is checked before appending. With 1000000 bytes already decoded, {abc*20000} needs
    // 60000 more and throws, since 1060000 > 1048576.
    if (unit.size() * count + out.size() > kMaxDecoded) {
        throw std::invalid_argument("the text grows beyond 1 MiB");
    }
    for (std::size_t i = 0; i < count; ++i) out += unit;
    return close + 1;
}

std::string DecodePlain(std::string_view text) {
    std::string out;
    std::size_t pos = 0;
    while (pos < text.size()) {
        if (text[pos] == '\\') {
            pos = DecodeOne(text, pos, out);
        } else if (text[pos] == '{' || text[pos] == '}') {
            // A brace inside a repeat must be escaped; this is what keeps repeats from nesting.
            throw std::invalid_argument("a brace inside {TEXT*N}; write \\{ or \\}");
        } else {
            out += text[pos++];
        }
    }
    return out;
}

}  // namespace

std::string DecodeEscapes(std::string_view text) {
    std::string out;
    std::size_t pos = 0;
    while (pos < text.size()) {
        const char c = text[pos];
        if (c == '\\') {
            pos = DecodeOne(text, pos, out);
        } else if (c == '{') {
            pos = DecodeRepeat(text, pos, out);
        } else if (c == '}') {
            throw std::invalid_argument("} without its opening {; write \\} for a brace");
        } else {
            out += c;
            ++pos;
        }
    }
    return out;
}

std::string EscapeForLog(std::string_view bytes) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string out;
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        const auto c = static_cast<unsigned char>(bytes[i]);
        // The first and last bytes count as edges, and a single byte is both.
        const bool edge = i == 0 || i + 1 == bytes.size();
        if (c == '\r')
            out += "\\r";
        else if (c == '\n')
            out += "\\n";
        else if (c == '\t')
            out += "\\t";
        else if (c == '\0')
            out += "\\0";
        else if (c == '\\' || c == '{' || c == '}')
            (out += '\\') += static_cast<char>(c);
        // Outer blanks would be trimmed by the scenario reader, so they stay visible.
        else if (c < 0x20 || c >= 0x7F || (c == ' ' && edge)) {
            // Other control bytes, DEL, bytes from 0x80 up, and a space at an edge become two
            // upper-case hex digits: 0x1B gives \x1B, and a trailing space gives \x20.
            out += "\\x";
            out += kHex[c >> 4];
            out += kHex[c & 0xF];
        } else {
            // Everything else, including a space between other bytes, is copied as is, so
            // DecodeEscapes turns the logged line back into the same bytes.
            out += static_cast<char>(c);
        }
    }
    return out;
}

}  // namespace printersim
