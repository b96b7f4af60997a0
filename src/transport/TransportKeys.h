// The keys the transport itself writes or reads, and where.
#pragma once

#include <string>
#include <string_view>

namespace transport {

// The files the transport leaves its marks in.
struct TransportFiles {
    std::string smdFile;  // DRVMSG: STMreaddata, IdenRet, Iden
    std::string winIni;   // DRVSTM_KMX4410RS: PrintPortInUse, Connect
};

inline constexpr std::string_view kDrvMsg = "DRVMSG";
inline constexpr std::string_view kStmReadData = "STMreaddata";
inline constexpr std::string_view kIdenRet = "IdenRet";
inline constexpr std::string_view kIden = "Iden";

inline constexpr std::string_view kDrvStmPrinter = "DRVSTM_KMX4410RS";
inline constexpr std::string_view kPrintPortInUse = "PrintPortInUse";
inline constexpr std::string_view kPrinterConnect = "Connect";
inline constexpr std::size_t kAddressBuffer = 16;

// The printer address when the driver has named none: a private-range constant. Tests always
// name their own loopback printer.
inline constexpr const char* kDefaultPrinterAddress = "192.168.1.100";

}  // namespace transport
