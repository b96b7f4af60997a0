// One answer of the printer: the blocks it sends, after a delay.
#pragma once

#include <chrono>
#include <cstddef>
#include <optional>
#include <string>
#include <vector>

namespace printersim {

struct Answer {
    // Each block goes out as its own datagram or pipe write; no blocks means silence.
    std::vector<std::string> blocks;
    std::chrono::milliseconds delay{0};
    // Send only this many bytes of the answer, then die at once, as a printer that loses
    // power in the middle of an answer.
    std::optional<std::size_t> dieAfter;
};

}  // namespace printersim
