// One answer of the printer: the blocks it sends, after a delay.
#pragma once

#include <chrono>
#include <string>
#include <vector>

namespace printersim {

struct Answer {
    // Each block goes out as its own datagram or pipe write; no blocks means silence.
    std::vector<std::string> blocks;
    std::chrono::milliseconds delay{0};
};

}  // namespace printersim
