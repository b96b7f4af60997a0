/*
 * Checks the key and command name tables: that no name is empty or repeated, and that the named
 * indexes other code relies on point at the expected names.
 */
#include "context/KeyTables.h"

#include <gtest/gtest.h>

#include <set>
#include <string_view>

#include "context/CommandTable.h"

namespace {

// A missing comma joins two names and leaves an empty entry at the end: every name must be
// there, once.
template <typename Table>
void ExpectDistinctNames(const Table& table) {
    // The set compares names by content, not by pointer.
    std::set<std::string_view> seen;
    for (const std::string_view name : table) {
        EXPECT_FALSE(name.empty());
        // insert reports false for a name already seen, and the failure message prints that name.
        EXPECT_TRUE(seen.insert(name).second) << name;
    }
}

TEST(KeyTables, EveryNameIsPresentOnce) {
    ExpectDistinctNames(context::kDrvStmKeys);
    ExpectDistinctNames(context::kPrinterDataKeys);
    ExpectDistinctNames(context::kDriverPreferenceKeys);
    ExpectDistinctNames(context::kCommandTable);
}

TEST(KeyTables, TheIndexesOthersRelyOn) {
    EXPECT_EQ(context::kDrvStmKeys[context::kStmInUse], "StmInUse");
    EXPECT_EQ(context::kDrvStmKeys[context::kPgmCode], "PgmCode");
    EXPECT_EQ(context::kDrvStmKeys[context::kConnect], "Connect");
    EXPECT_EQ(context::kPrinterDataKeys[context::kFirstCommandKey], "Cmd1");
    // Cmd1 to Cmd10 must lie next to each other, ten entries starting at kFirstCommandKey.
    EXPECT_EQ(context::kPrinterDataKeys[context::kFirstCommandKey + 9], "Cmd10");
    EXPECT_EQ(context::kDriverPreferenceKeys[context::kPrefTonerLow], "TonerLow");
    EXPECT_EQ(context::kDriverPreferenceKeys[context::kPrefMonitorTime], "MonitorTime");
    EXPECT_EQ(context::kCommandTable[context::kCmdStatus], "Status?");
    EXPECT_EQ(context::kCommandTable[context::kCmdSleepMode], "SleepMode");
    EXPECT_EQ(context::kCommandTable[context::kCmdRetryCurrentPage], "RetryCurrentPage?");
}

}  // namespace
