// The status table: 60 rows in their order, each a status code, its category, the buttons a
// waiting job shows (1424, 1425, 1426, 1427) and the index of its message key. The rows are not
// sorted by code, and their numbers matter: the alert window ends on rows 2 and 5, and
// FindRow gives the first row with a code.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

namespace monitor {

enum Category : std::uint8_t { kNormal = 0, kError = 1, kWarning = 2 };

struct StatusRow {
    std::int32_t code;
    Category category;
    bool continueError;    // 1424
    bool continueWarning;  // 1425
    bool cancelJob;        // 1426
    bool close;            // 1427
    std::int16_t keyIndex;  // into kMessageKeys; equals the row number in every row
};

inline constexpr int kRowCount = 60;
inline constexpr int kRowReady = 2;      // 10001
inline constexpr int kRowPrinting = 5;   // 10023
inline constexpr int kRowSleep = 17;     // 40000
inline constexpr int kRowCommError = 59; // 50001

inline constexpr std::int32_t kCodeReady = 10001;
inline constexpr std::int32_t kCodePrinting = 10023;
inline constexpr std::int32_t kCodeSleep = 40000;
inline constexpr std::int32_t kCodeCommError = 50001;
inline constexpr std::int32_t kCodeNoPort = 5003;

extern const std::array<StatusRow, kRowCount> kStatusTable;

// The names of the message file's texts (section FW_MSG), indexed by the rows' keyIndex.
extern const std::array<std::string_view, kRowCount> kMessageKeys;

// The first row with the code; 0 when none has it (row 0 doubles as "no row").
int FindRow(std::int32_t code);

// The code lists the row selection classifies by: exactly the table's codes by category, the
// normal list without 10000.
bool IsErrorCode(std::int32_t code);
bool IsWarningCode(std::int32_t code);
bool IsNormalCode(std::int32_t code);

}  // namespace monitor
