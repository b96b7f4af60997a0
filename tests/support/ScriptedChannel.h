// A channel that plays back scripted answers and records what was written: for the
// exchange logic above the channel, without a printer.
#pragma once

#include <algorithm>
#include <cstring>
#include <deque>
#include <optional>
#include <string>
#include <vector>

#include "transport/Channel.h"

namespace testsupport {

class ScriptedChannel : public transport::Channel {
  public:
    // An empty optional is a silent printer: the read brings nothing and, like the real
    // channels, clears the reachable flag.
    std::deque<std::optional<std::string>> answers;
    std::vector<std::string> written;
    int drains = 0;
    bool openFails = false;
    bool drainEndsDecoding = false;
    int writeFailures = 0;  // the next so many writes fail

    int Connect(std::int16_t) override {
        Presence().MarkFound();
        return 1;
    }
    int probe = 1;  // what the presence probe finds
    int ProbePrinter() override { return probe; }
    int OpenChannel() override { return openFails ? 0 : 1; }
    int WriteChannel(const char* data, std::size_t length, int) override {
        if (writeFailures > 0) {
            --writeFailures;
            Presence().MarkLost();
            return 0;
        }
        written.emplace_back(data, length);
        return Present();
    }
    int ReadChannel(char* buffer, std::size_t size) override {
        std::fill(buffer, buffer + size, '\0');
        std::optional<std::string> answer;
        if (!answers.empty()) {
            answer = answers.front();
            answers.pop_front();
        }
        if (!answer) {
            Presence().MarkLost();
            return 0;
        }
        const std::size_t n = std::min(answer->size(), size);
        std::copy(answer->begin(), answer->begin() + static_cast<long>(n), buffer);
        return static_cast<int>(strnlen(buffer, size));
    }
    void CloseChannel() override {}
    bool DrainRead() override {
        ++drains;
        return !drainEndsDecoding;
    }
    void Shutdown() override {}
    std::string Describe() const override { return "the scripted printer"; }
};

}  // namespace testsupport
