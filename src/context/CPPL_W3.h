// The printer context: the exchange-file paths, the command vocabulary, the command buffer
// and the working settings of the information query, and the simple command operations.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "context/ContextPlatform.h"
#include "transport/Build.h"

namespace transport {
class CNorvUsb;
}

namespace context {

class CPPL_W3 {
  public:
    // Builds the paths and makes the SMD and message files writable.
    CPPL_W3(const ContextPlatform& platform, transport::Build build,
            transport::CNorvUsb& transport);
    virtual ~CPPL_W3() = default;
    CPPL_W3(const CPPL_W3&) = delete;
    CPPL_W3& operator=(const CPPL_W3&) = delete;

    static constexpr std::size_t kCommandSize = 64;

    std::array<char, kCommandSize> m_szCommand{};
    std::int16_t m_nSleepTime = 15;
    std::int16_t m_nCassette = 0;
    std::int16_t m_nTonerOut = 0;
    std::int16_t m_nFeedOffset = 0;
    std::int16_t m_nScanOffset = 0;
    std::string m_szSmdFile;
    std::string m_szPrinterListFile;  // USB build only
    std::string m_szMessageFile;
    std::string m_szWinIni;

    int SetStmFlag(int keyIndex, int value);

    int SendCancelJob();
    int SendMismatchPageAdd();
    int SendMismatchPageDelete();
    int SendContinuePrint();
    int SendRetryCurrentPage();

    int WaitForStatus(int attempts, bool acceptAny);
    int CheckStatus();

    // Query and command modes.
    int RunIniQuery();
    int RunDrvQuery();
    int QueryVersion();
    int QueryAndDecode(std::int16_t commandIndex);
    static int NumberAfter(std::string_view text, char separator);
    int RunCommands();
    int SendSetting(const std::string& command);

  private:
    // Puts text into the command buffer, cut to what it holds.
    void SetCommand(std::string_view text);
    int SendJobControl(int commandIndex);
    // False when the rest of the answer must not be decoded.
    bool DecodeRecord(std::int32_t code, std::string_view value);
    void WriteData(std::string_view section, int keyIndex, std::string_view value) const;
    void ShowFailureMessage() const;

    ContextPlatform m_platform;
    transport::Build m_build;
    transport::CNorvUsb& m_transport;
};

}  // namespace context
