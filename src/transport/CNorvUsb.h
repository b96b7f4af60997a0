// The transport: the command/answer exchange with the printer, the answer's result records
// and the tests applied to them, over the channel of the build.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "transport/Build.h"
#include "transport/Channel.h"
#include "transport/PrinterPresence.h"
#include "transport/ResultRecord.h"

namespace platform {
class ProfileStore;
class Trace;
}  // namespace platform

namespace transport {

class CNorvUsb : public PrinterPresence {
  public:
    static constexpr std::size_t kAnswerSize = 512;

    CNorvUsb(Build build, Channel& channel, const platform::ProfileStore& profile,
             std::string smdFile, const platform::Trace& trace);
    virtual ~CNorvUsb() = default;
    CNorvUsb(const CNorvUsb&) = delete;
    CNorvUsb& operator=(const CNorvUsb&) = delete;

    int m_bPresent = 0;
    int m_nPort = 1;
    std::int8_t m_nResults = 0;
    std::array<ResultRecord, MAX_RESULTS> m_Results{};
    std::array<char, kAnswerSize> m_szAnswer{};

    int Connect(std::int16_t port) { return m_channel.Connect(port); }

    bool IsPresent() const override { return m_bPresent != 0; }
    void MarkFound() override { m_bPresent = 1; }
    void MarkLost() override { m_bPresent = 0; }

    // Sends command (up to its NUL) passes times; 1 when the last pass read an answer and the
    // table holds at least one record.
    int Transact(const char* command, int passes);
    void ParseAnswer(const char* answer, int length);
    int HasUnreachableCode() const;
    int CheckResult(int commandIndex);

    // The network build's status check with "GetStatus;": 1 when an answer arrived,
    // whatever records it held.
    int CheckStatusByDatagram();

    Channel& GetChannel() { return m_channel; }
    Build GetBuild() const { return m_build; }

  private:
    void MarkReading(bool reading) const;
    bool HasCode(std::initializer_list<int> codes) const;

    Build m_build;
    Channel& m_channel;
    const platform::ProfileStore& m_profile;
    std::string m_smdFile;
    const platform::Trace& m_trace;
};

}  // namespace transport
