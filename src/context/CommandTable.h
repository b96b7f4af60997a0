// The printer's command vocabulary, indexed from 0. Texts are sent exactly as they stand.
#pragma once

#include <array>
#include <string_view>

namespace context {

// The tables read best in the columns they are written in.
// clang-format off

enum CommandIndex : int {
    // Each enumerator is the position of its text in kCommandTable, so kCmdSleepMode = 23 picks
    // "SleepMode"; inserting or removing a table entry shifts every later text away from its
    // enumerator unless both change together.
    kCmdSleepMode = 23,
    // kCmdFeatures, kCmdSerFeatures, kCmdCsicValues, kCmdOpcValues and kCmdUsbInfo are sent by
    // QueryAndDecode in kQuerySequence order, after kCmdVersion, which QueryVersion sends and
    // reads by itself.
    kCmdFeatures = 44,
    kCmdVersion = 45,
    kCmdCancelJob = 46,
    kCmdStatus = 49,
    kCmdSerFeatures = 50,
    kCmdCsicValues = 51,
    kCmdOpcValues = 52,
    kCmdUsbInfo = 54,
    kCmdMismatchPageAdd = 55,
    kCmdMismatchPageDelete = 56,
    kCmdContinuePrint = 57,
    kCmdRetryCurrentPage = 59,
};

// The array size is fixed at 60: an extra text fails to compile, and a missing one leaves an empty
// view at the end. QueryAndDecode rejects an index outside 0..59 before looking it up.
inline constexpr std::array<std::string_view, 60> kCommandTable = {
    "RasterObject.Compression", "RasterObject.Width",   "RasterObject.Height",
    "RasterObject.Planes",      "RasterObject.BitsPerPixel", "RasterObject.Data",
    "Event=StartOfJob;",        "Event=EndOfJob;",      "Event=EndOfPage;",
    "Origin.Top",               "Origin.Left",          "Resolution",
    "MediaSize",                "MediaType",            "MediaInputTrayCheck",
    "Copies",                   "Sides",                "Temp",
    "HostName",                 "ExtendArea",           "IgnorePaper",
    "AutoContinue",             "NumberOfDots",         "SleepMode",
    "CassettePaper",            "TonerOutError",        "ResetOPCLevel",
    "FeedOffset",               "ScanOffset",           "UserSetInitial",
    "SER.TotalPages",           "SER.JamCount",         "SER.GenuineTonerCount",
    "SER.NonGenuineTonerCount", "SER.TonerLifeCount",   "SER.OPCLifeCount",
    "EEPROMClear",              "TEST.MainMotor",       "TEST.CheckLSU",
    "TEST.CheckSolenoid",       "TEST.Fan",             "TEST.TRControl",
    "TEST.FuserTemp",           "OSVersion",            "Features?",
    "Version?",                 "CancelJob?",           "LockPrinter?",
    "UnlockPrinter?",           "Status?",              "SER.Features?",
    "CSICValues?",              "OPCValues?",           "Monitor?",
    "USBInfo?",                 "MismatchPageAdd?",     "MismatchPageDelete?",
    "ContinuePrint?",           "GoNextPage?",          "RetryCurrentPage?"};

// clang-format on

}  // namespace context
