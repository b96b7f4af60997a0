/*
 * Holds the 60-row status table and the message keys it points into, and answers by linear scan
 * which row a code starts at and which category a code is listed under. Callers and the header
 * name rows by their position, so the order of the entries carries meaning: moving a row changes
 * the fixed row numbers and which message key a row reaches.
 */
#include "monitor/StatusTable.h"

namespace monitor {
namespace {

// The table reads best in the columns it is written in: Y shows the button, _ hides it.
// clang-format off
constexpr bool Y = true;
constexpr bool _ = false;

}  // namespace

// Columns: code, category, then the buttons 1424, 1425, 1426 and 1427, then keyIndex, which
// matches the row's own position. Row 59, code 50001, is an error that offers only the close
// button.
const std::array<StatusRow, kRowCount> kStatusTable = {{
    {10000, kNormal, _, _, _, Y, 0},
    {88888, kWarning, _, Y, Y, _, 1},
    {10001, kNormal, _, _, _, Y, 2},
    {10003, kNormal, _, _, _, Y, 3},
    {10007, kNormal, _, _, _, Y, 4},
    {10023, kNormal, _, _, _, Y, 5},
    {10205, kWarning, _, Y, Y, _, 6},
    {10209, kWarning, _, Y, Y, _, 7},
    {10305, kWarning, _, Y, Y, _, 8},
    {10316, kWarning, _, Y, Y, _, 9},
    {11201, kWarning, _, Y, Y, _, 10},
    {11301, kWarning, _, Y, Y, _, 11},
    {11401, kWarning, _, Y, Y, _, 12},
    {12201, kError, Y, _, Y, _, 13},
    {12301, kError, Y, _, Y, _, 14},
    {12401, kError, Y, _, Y, _, 15},
    {30016, kError, Y, _, Y, _, 16},
    {40000, kNormal, _, _, _, Y, 17},
    {40021, kError, Y, _, Y, _, 18},
    {40121, kError, Y, _, Y, _, 19},
    {40309, kError, Y, _, Y, _, 20},
    {40405, kError, Y, _, Y, _, 21},
    {40409, kError, Y, _, Y, _, 22},
    {41001, kError, Y, _, Y, _, 23},
    {41101, kError, Y, _, Y, _, 24},
    {41201, kError, Y, _, Y, _, 25},
    {41301, kError, Y, _, Y, _, 26},
    {41401, kError, Y, _, Y, _, 27},
    {41901, kError, Y, _, Y, _, 28},
    {44102, kError, Y, _, Y, _, 29},
    {44113, kError, Y, _, Y, _, 30},
    {44114, kError, Y, _, Y, _, 31},
    {44115, kError, Y, _, Y, _, 32},
    {44116, kError, Y, _, Y, _, 33},
    {50076, kError, Y, _, Y, _, 34},
    {60000, kError, Y, _, Y, _, 35},
    {60003, kError, Y, _, Y, _, 36},
    {60005, kError, Y, _, Y, _, 37},
    {60021, kError, Y, _, Y, _, 38},
    {60023, kError, Y, _, Y, _, 39},
    {60030, kError, Y, _, Y, _, 40},
    {60129, kError, Y, _, Y, _, 41},
    {60142, kError, Y, _, Y, _, 42},
    {60144, kError, Y, _, Y, _, 43},
    {60179, kError, Y, _, Y, _, 44},
    {60185, kError, Y, _, Y, _, 45},
    {60182, kError, Y, _, Y, _, 46},
    {62002, kWarning, Y, _, Y, _, 47},
    {62109, kWarning, Y, _, Y, _, 48},
    {62110, kWarning, Y, _, Y, _, 49},
    {62111, kWarning, Y, _, Y, _, 50},
    {62116, kWarning, Y, _, Y, _, 51},
    {62123, kWarning, Y, _, Y, _, 52},
    {62124, kWarning, Y, _, Y, _, 53},
    {65003, kError, Y, _, Y, _, 54},
    {65004, kError, Y, _, Y, _, 55},
    {65005, kError, Y, _, Y, _, 56},
    {65008, kError, Y, _, Y, _, 57},
    {65009, kError, Y, _, Y, _, 58},
    {50001, kError, _, _, _, Y, 59},
}};

// Entry n is the key for the row whose keyIndex is n, so this list must keep the table's length
// and row order.
const std::array<std::string_view, kRowCount> kMessageKeys = {
    "V_NONE", "V_INTERNET", "V_READY", "V_WAIT", "V_CANCEL", "V_PRINTING", "V_CONSUM_N_END",
    "V_N_END_TONER", "V_N_END_OPC", "V_CHANGE_FUSER", "V_N_PAPER_T1", "V_N_PAPER_T2",
    "V_N_PAPER_T3", "V_N_TRAY_T1", "V_N_TRAY_T2", "V_N_TRAY_T3", "V_NO_MEMORY", "V_SLEEP",
    "V_COVER_OPEN", "V_BACK_COVER_OPEN", "V_REPLACE_TONER", "V_NO_CARTRIGE", "V_TONER_ID_ERR",
    "V_N_PAPER_MP", "V_N_PAPER_MF", "V_NO_PAPER_T1", "V_NO_PAPER_T2", "V_NO_PAPER_T3",
    "V_N_PAPER", "V_JAM_OUTPUT", "V_FEED_JAM", "V_JAM_TRAY1", "V_JAM_INSIDE", "V_JAM_2SIDED",
    "V_SELF_DIAGNOSTIC", "V_PRINT_DATA_FULL", "V_TEMP_ERROR_002", "V_DRUM", "V_LSU_COVER_OPEN",
    "V_SIZE_ERR_DX", "V_MACHINE_ERR", "V_INCOR_MEDIA_WR", "V_INCOR_PAPER_WR", "V_CARTRIDGE_ERR",
    "V_TOO_MANY_TRAYS", "V_SELF_DIAGNOSTIC2", "V_UNABLE_ZC", "V_PLACE_LASER", "V_PLACE_KIT1",
    "V_PLACE_KIT2", "V_PLACE_KIT3", "V_PLACE_KITMP", "V_PAPER_T2_LOW", "V_PAPER_T3_LOW",
    "V_N_PAPER_FEED1", "V_JAM_TRAY2", "V_N_PAPER_FEED2", "V_JAM_TRAY3", "V_N_PAPER_FEED3",
    "V_COMM_ERROR",
};
// clang-format on


namespace {

// True if any row carries the code with this category; a code listed only under another category
// gives false, as does a code absent from the table.
bool InCategory(std::int32_t code, Category category) {
    for (const StatusRow& row : kStatusTable) {
        if (row.code == code && row.category == category) return true;
    }
    return false;
}

}  // namespace

// Returns the first matching row. An unknown code gives 0, the row of 10000, so the result alone
// cannot tell "no row" from code 10000. Example: 40000 gives 17, 5003 gives 0.
int FindRow(std::int32_t code) {
    for (int row = 0; row < kRowCount; ++row) {
        if (kStatusTable[static_cast<std::size_t>(row)].code == code) return row;
    }
    return 0;
}

bool IsErrorCode(std::int32_t code) {
    return InCategory(code, kError);
}

bool IsWarningCode(std::int32_t code) {
    return InCategory(code, kWarning);
}

// Code 10000 sits in row 0 as normal but is excluded here. Example: 10001 gives true, 10000 gives
// false.
bool IsNormalCode(std::int32_t code) {
    return code != kStatusTable[0].code && InCategory(code, kNormal);
}

}  // namespace monitor
