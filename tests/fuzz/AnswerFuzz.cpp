// Fuzzes the decoding of a printer's answer into result records, for both builds.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>

#include "platform/ProfileStore.h"
#include "platform/Trace.h"
#include "transport/CNorvUsb.h"

namespace {

// ParseAnswer never touches the channel; the transport only needs one to exist.
class NullChannel : public transport::Channel {
  public:
    int Connect(std::int16_t) override { return 0; }
    int OpenChannel() override { return 0; }
    int WriteChannel(const char*, std::size_t, int) override { return 0; }
    int ReadChannel(char*, std::size_t) override { return 0; }
    void CloseChannel() override {}
    bool DrainRead() override { return false; }
    void Shutdown() override {}
    std::string Describe() const override { return "no printer"; }
    int ProbePrinter() override { return 0; }
};

[[noreturn]] void Fail() {
    __builtin_trap();
}

void Check(bool ok) {
    if (!ok) Fail();
}

// A text of at most maxLength characters ending in its NUL inside an area of maxLength + 1.
std::string_view AreaText(const char* area, std::size_t maxLength) {
    const std::size_t length = strnlen(area, maxLength + 1);
    Check(length <= maxLength);
    return {area, length};
}

bool IsBlank(char c) {
    return c == ' ' || c == '\t';
}

// withNul: the answer holds a NUL, which ends a text early (the channels never deliver one).
void CheckRecords(const transport::CNorvUsb& t, bool withNul) {
    using transport::ResultRecord;
    Check(t.m_nResults >= 0 && t.m_nResults <= transport::MAX_RESULTS);
    for (std::size_t i = 0; i < t.m_Results.size(); ++i) {
        const ResultRecord& r = t.m_Results[i];
        if (i >= static_cast<std::size_t>(t.m_nResults)) {
            Check(r.nCode == 0 &&
                  std::all_of(r.szText.begin(), r.szText.end(), [](char c) { return c == '\0'; }));
            continue;
        }
        // The code is atoi of five characters.
        Check(r.nCode > -10000 && r.nCode < 100000);
        const std::string_view first = AreaText(r.FirstText(), ResultRecord::kFirstTextLength);
        const std::string_view second = AreaText(r.SecondText(), ResultRecord::kSecondTextLength);
        // Items are split at ";" within one line and lose their leading blanks.
        for (const std::string_view text : {first, second}) {
            Check(text.find_first_of("\r\n;") == std::string_view::npos);
            Check(text.empty() || !IsBlank(text.front()));
        }
        // A line with any item has a first and a last one.
        if (!withNul) Check(first.empty() == second.empty());
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // Kept across inputs, so records left over from an earlier answer show up as faults.
    static const platform::ProfileStore profile;
    static const platform::Trace trace;
    static NullChannel channel;
    static transport::CNorvUsb usb(transport::Build::Usb, channel, profile, "", trace);
    static transport::CNorvUsb network(transport::Build::Network, channel, profile, "", trace);

    // The answer buffer holds 512 bytes; nothing longer ever reaches the parser.
    const int length = static_cast<int>(std::min(size, transport::CNorvUsb::kAnswerSize));
    const char* answer = reinterpret_cast<const char*>(data);
    usb.ParseAnswer(answer, length);
    network.ParseAnswer(answer, length);
    const bool withNul = std::memchr(answer, '\0', static_cast<std::size_t>(length)) != nullptr;
    CheckRecords(usb, withNul);
    CheckRecords(network, withNul);

    // The builds differ only in how a code is normalised, never in which records exist.
    Check(usb.m_nResults == network.m_nResults);
    for (std::size_t i = 0; i < usb.m_Results.size(); ++i) {
        Check(usb.m_Results[i].szText == network.m_Results[i].szText);
    }
    return 0;
}
