#pragma once

#include <array>
#include <cstdint>

namespace transport {

inline constexpr int MAX_RESULTS = 30;

// One result line of an answer. The text area holds two NUL-terminated texts: the line's
// first item from offset 0 (15 characters at most) and its last item from offset 16
// (31 characters at most).
struct ResultRecord {
    static constexpr int kFirstText = 0;
    static constexpr int kFirstTextLength = 15;
    static constexpr int kSecondText = 16;
    static constexpr int kSecondTextLength = 31;

    std::int32_t nCode = 0;
    std::array<char, 48> szText{};

    const char* FirstText() const { return szText.data() + kFirstText; }
    const char* SecondText() const { return szText.data() + kSecondText; }
};

}  // namespace transport
