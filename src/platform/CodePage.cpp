#include "platform/CodePage.h"

#include <iconv.h>

#include <cerrno>

namespace platform {
namespace {

class Converter {
  public:
    Converter(const char* to, const char* from) : m_cd(::iconv_open(to, from)) {}
    ~Converter() {
        if (m_cd != reinterpret_cast<iconv_t>(-1)) ::iconv_close(m_cd);
    }
    Converter(const Converter&) = delete;
    Converter& operator=(const Converter&) = delete;

    // Converts input; on an invalid sequence either fails or, when replacement is given,
    // emits it and skips skipWidth input bytes.
    std::optional<std::string> Run(std::string_view input, const char* replacement,
                                   std::size_t skipWidth) {
        if (m_cd == reinterpret_cast<iconv_t>(-1)) return std::nullopt;
        std::string out;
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
            // EILSEQ or EINVAL (a sequence cut at the end)
            if (!replacement) return std::nullopt;
            out.append(replacement);
            const std::size_t skip = inLeft < skipWidth ? inLeft : skipWidth;
            in += skip;
            inLeft -= skip;
            if (inLeft == 0) return out;
        }
    }

  private:
    iconv_t m_cd;
};

}  // namespace

std::string Cp936ToUtf8(std::string_view text) {
    Converter c("UTF-8", "GB18030");
    return c.Run(text, "\xEF\xBF\xBD", 1).value_or(std::string());
}

std::string Utf8ToCp936(std::string_view text) {
    Converter c("GB18030", "UTF-8");
    return c.Run(text, "?", 1).value_or(std::string());
}

std::optional<std::string> Utf16LeToCp936(std::string_view utf16le) {
    Converter c("GB18030", "UTF-16LE");
    return c.Run(utf16le, nullptr, 0);
}

std::optional<std::string> Cp936ToUtf16Le(std::string_view text) {
    Converter c("UTF-16LE", "GB18030");
    return c.Run(text, nullptr, 0);
}

std::optional<std::string> Utf16LeToUtf8(std::string_view utf16le) {
    Converter c("UTF-8", "UTF-16LE");
    return c.Run(utf16le, nullptr, 0);
}

}  // namespace platform
