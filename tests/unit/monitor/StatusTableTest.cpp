// The status table and the code lists the row selection uses.
#include "monitor/StatusTable.h"

#include <gtest/gtest.h>

#include <set>

namespace {

// 0 is expected for codes absent from the table, such as 3016 and 99999, and also for 10000.
TEST(StatusTable, FindRowGivesTheFirstRowWithTheCodeAndZeroForNone) {
    const struct {
        int code;
        int row;
    } cases[] = {{10000, 0}, {10001, 2}, {10023, 5}, {40000, 17}, {44113, 30}, {60185, 45},
                 {60182, 46}, {50001, 59}, {3016, 0}, {99999, 0}};
    for (const auto& c : cases) EXPECT_EQ(monitor::FindRow(c.code), c.row) << c.code;
}

TEST(StatusTable, TheListsAreTheRowsByCategory) {
    // The categories are counted over every row: 39 error, 15 warning and 5 normal codes, 59 in
    // all. The checks also expect 60 distinct message keys, each row's keyIndex equal to its own
    // position, and row 30 and row 59 bound to the named keys.
    int errors = 0;
    int warnings = 0;
    int normals = 0;
    for (const monitor::StatusRow& row : monitor::kStatusTable) {
        errors += monitor::IsErrorCode(row.code);
        warnings += monitor::IsWarningCode(row.code);
        normals += monitor::IsNormalCode(row.code);
    }
    EXPECT_EQ(errors, 39);
    EXPECT_EQ(warnings, 15);
    EXPECT_EQ(normals, 5);
    EXPECT_FALSE(monitor::IsNormalCode(10000));
    EXPECT_TRUE(monitor::IsErrorCode(50001));
    std::set<std::string_view> keys(monitor::kMessageKeys.begin(), monitor::kMessageKeys.end());
    EXPECT_EQ(keys.size(), 60u);
    for (int row = 0; row < monitor::kRowCount; ++row) {
        EXPECT_EQ(monitor::kStatusTable[static_cast<std::size_t>(row)].keyIndex, row);
    }
    EXPECT_EQ(monitor::kMessageKeys[30], "V_FEED_JAM");
    EXPECT_EQ(monitor::kMessageKeys[59], "V_COMM_ERROR");
}

}  // namespace
