#include "platform/CodePage.h"

#include <iconv.h>

#include <cerrno>
#include <cstddef>

namespace platform {
namespace {

constexpr const char* kCp936 = "CP936";

// Width in bytes of the input unit that failed to convert, so that one replacement stands
// for one character.
using SkipWidth = std::size_t (*)(std::string_view rest);

// A UTF-8 character by its lead byte; a stray continuation byte on its own.
std::size_t Utf8Character(std::string_view rest) {
    const auto lead = static_cast<unsigned char>(rest[0]);
    const std::size_t width = lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 1;
    return width < rest.size() ? width : rest.size();
}

// A code page 936 lead byte takes the next byte with it only when that one can be a trail
// byte: a line end, a digit or a blank after a broken character is a character of its own.
std::size_t Cp936Character(std::string_view rest) {
    const auto lead = static_cast<unsigned char>(rest[0]);
    if (lead < 0x81 || lead > 0xFE || rest.size() < 2) return 1;
    const auto trail = static_cast<unsigned char>(rest[1]);
    return trail >= 0x40 && trail <= 0xFE && trail != 0x7F ? 2 : 1;
}

// A surrogate pair is one character; a lone surrogate is one unit.
std::size_t Utf16Character(std::string_view rest) {
    if (rest.size() < 4) return rest.size() < 2 ? rest.size() : 2;
    const auto unit = [&](std::size_t at) {
        return static_cast<unsigned>(static_cast<unsigned char>(rest[at])) |
               static_cast<unsigned>(static_cast<unsigned char>(rest[at + 1])) << 8;
    };
    const bool pair =
        unit(0) >= 0xD800 && unit(0) <= 0xDBFF && unit(2) >= 0xDC00 && unit(2) <= 0xDFFF;
    return pair ? 4 : 2;
}

// Each conversion below keeps its converter for the thread's life (an iconv descriptor must not
// be shared between threads): opening one costs many times a short conversion, and the window
// converts its texts at every poll.
class Converter {
  public:
    Converter(const char* to, const char* from) : m_cd(::iconv_open(to, from)) {}
    ~Converter() {
        if (m_cd != reinterpret_cast<iconv_t>(-1)) ::iconv_close(m_cd);
    }
    Converter(const Converter&) = delete;
    Converter& operator=(const Converter&) = delete;

    // Converts input; what does not convert becomes replacement, one per character.
    std::string Run(std::string_view input, std::string_view replacement, SkipWidth skip) {
        std::string out;
        if (m_cd == reinterpret_cast<iconv_t>(-1)) return out;
        ::iconv(m_cd, nullptr, nullptr, nullptr, nullptr);  // a run cut short leaves no state
        out.reserve(input.size() * 2 + 8);
        char* in = const_cast<char*>(input.data());
        std::size_t inLeft = input.size();
        char buf[4096];
        for (;;) {
            char* outPtr = buf;
            std::size_t outLeft = sizeof buf;
            const std::size_t rc =
                ::iconv(m_cd, inLeft ? &in : nullptr, &inLeft, &outPtr, &outLeft);
            out.append(buf, static_cast<std::size_t>(outPtr - buf));
            if (rc != static_cast<std::size_t>(-1)) {
                if (inLeft == 0) {
                    outPtr = buf;
                    outLeft = sizeof buf;
                    ::iconv(m_cd, nullptr, nullptr, &outPtr, &outLeft);
                    out.append(buf, static_cast<std::size_t>(outPtr - buf));
                    return out;
                }
                continue;
            }
            if (errno == E2BIG) continue;
            // EILSEQ, or EINVAL for a sequence cut at the end
            out.append(replacement);
            const std::size_t width = skip(std::string_view(in, inLeft));
            in += width;
            inLeft -= width;
            if (inLeft == 0) return out;
        }
    }

  private:
    iconv_t m_cd;
};

}  // namespace

std::string Cp936ToUtf8(std::string_view text) {
    thread_local Converter converter("UTF-8", kCp936);
    return converter.Run(text, "\xEF\xBF\xBD", Cp936Character);
}

std::string Utf8ToCp936(std::string_view text) {
    thread_local Converter converter(kCp936, "UTF-8");
    return converter.Run(text, "?", Utf8Character);
}

std::string Utf16LeToCp936(std::string_view utf16le) {
    if (utf16le.size() % 2 != 0) utf16le.remove_suffix(1);
    // iconv drops some lone surrogates without a word; Windows gives "?" for each.
    std::string units(utf16le);
    for (std::size_t at = 0; at < units.size(); at += 2) {
        const std::size_t width = Utf16Character(std::string_view(units).substr(at));
        const auto high = static_cast<unsigned char>(units[at + 1]);
        if (width == 2 && high >= 0xD8 && high <= 0xDF) {
            units[at] = '?';
            units[at + 1] = '\0';
        }
        at += width - 2;
    }
    thread_local Converter converter(kCp936, "UTF-16LE");
    return converter.Run(units, "?", Utf16Character);
}

std::string Cp936ToUtf16Le(std::string_view text) {
    thread_local Converter converter("UTF-16LE", kCp936);
    return converter.Run(text, std::string_view("?\0", 2), Cp936Character);
}

}  // namespace platform
