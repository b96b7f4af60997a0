// The key-name tables the programs address keys by index with.
#pragma once

#include <array>
#include <string_view>

namespace context {

// The tables read best in the columns they are written in.
// clang-format off

// Section DRVSTM of win.ini.
enum DrvStmIndex : int { kStmInUse = 4, kPgmCode = 5, kConnect = 11 };
inline constexpr std::array<std::string_view, 12> kDrvStmKeys = {
    "Open",     "File",    "Path",   "RunSTM", "StmInUse", "PgmCode",
    "PgmExit",  "DrvInit", "DrvCmd", "DrvDrv", "DrvMon",   "Connect"};

// Printer data: DRVGET, DRVSET and DRVCMD keys. The key of command i (from 0) is entry
// kFirstCommandKey + i.
inline constexpr int kFirstCommandKey = 29;
inline constexpr int kCommandKeyCount = 10;
inline constexpr std::array<std::string_view, 43> kPrinterDataKeys = {
    "SleepModeOff",   "SleepMode",         "CassettePaper",        "TonerOutError",
    "ResetOPCLevel",  "FeedOffset",        "ScanOffset",           "UserSetInitial",
    "EEPROMClear",    "InstalledMemory",   "TotalPages",           "JamCounts",
    "GenuineTonerCount", "NonGenuineTonerCount", "TonerRemain",    "TonerPartNumber",
    "OPCRemain",      "OPCPartNumber",     "RunPaperSource",       "RunPaperSize",
    "CommMode",       "UsbID",             "HostName",             "AvailableMemory",
    "GenuineToner",   "ModelID",           "ConFWDate",            "EngFWVer",
    "MaxCount",       "Cmd1",              "Cmd2",                 "Cmd3",
    "Cmd4",           "Cmd5",              "Cmd6",                 "Cmd7",
    "Cmd8",           "Cmd9",              "Cmd10",                "Run",
    "Result",         "FWVersion",         "OPLVersion"};

// Driver preferences: section DRVDRV.
enum DriverPreferenceIndex : int { kPrefTonerLow = 37, kPrefMonitorTime = 44 };
inline constexpr std::array<std::string_view, 48> kDriverPreferenceKeys = {
    "PaperSize",     "Orientation",   "PaperSource",  "PaperType",        "Copies",
    "Collate",       "TonerGauge",    "OPCGauge",     "Dither",           "Dithering",
    "Brightness",    "xResolution",   "yResolution",  "TonerSave",        "PageOrder",
    "Advanced",      "PrintLayout",   "NupPages",     "ZoomOptions",      "ZoomPaperSize",
    "ZoomTo",        "ZoomRatio",     "ZoomLocation", "Rotate180",        "NupOrder",
    "NupFrame",      "TopMargin",     "LeftMargin",   "SkipBlankPage",    "IgnorePaper",
    "AvoidMemory",   "AutoContinue",  "ExtendedArea", "AddSizeServer",    "CommErr",
    "ConfErr",       "WarnErr",       "TonerLow",     "DrumLow",          "OtherLow",
    "OrderOnline",   "OtherErrors",   "MonitorPrint", "AllowMonitor",     "MonitorTime",
    "NoOrderAuto",   "NoConfirmConnect", "DrvVersion"};

// clang-format on

}  // namespace context
