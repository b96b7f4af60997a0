/*
 * Checks, as tables of inputs and expected results, how a command line picks a run mode and how a
 * USB port name yields a number.
 */
#include "app/RunMode.h"

#include <gtest/gtest.h>

namespace {

// The code is the first three characters of the text after the last blank, upper-cased. A line
// with no blank counts as one word, and unknown codes such as IN fall back to kModeStm.
TEST(RunMode, TheLastWordOfTheCommandLineSelectsTheMode) {
    const struct {
        const char* line;
        const char* code;
        app::RunMode mode;
    } cases[] = {
        {"/opt/Path With Blanks/KMX4410RS_PSM INI", "INI", app::kModeIni},
        {"KMX4410RS_PSM ini", "INI", app::kModeIni},
        {"KMX4410RS_PSM Init", "INI", app::kModeIni},
        {"KMX4410RS_PSM IN", "IN", app::kModeStm},
        {"C:\\Path With Blanks\\KMX4410RS_PSM.EXE", "BLA", app::kModeStm},
        {"KMX4410RS_PSM ", "", app::kModeStm},
        {"prog.exe", "PRO", app::kModeStm},
        {"KMX4410RS_PSM cmd", "CMD", app::kModeCmd},
        {"KMX4410RS_PSM ALE", "ALE", app::kModeAle},
        {"KMX4410RS_PSM STM", "STM", app::kModeStm},
        {"KMX4410RS_PSM jbg", "JBG", app::kModeJbg},
        {"KMX4410RS_PSM DRV", "DRV", app::kModeDrv},
        {"", "", app::kModeStm},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(app::ModeCode(c.line), c.code) << c.line;
        EXPECT_EQ(app::ModeFromCode(app::ModeCode(c.line)), c.mode) << c.line;
    }
}

// Each of the three characters adds (c - '0') times 100, 10 and 1, with no digit check. In xUSB001
// the characters B, 0, 0 give 1800, USBabc gives 49*100 + 50*10 + 51 = 5451, and missing
// characters count as zero, so USB1 is 100.
TEST(RunMode, UsbPortNumberComesFromPositionsThreeToFive) {
    const struct {
        const char* port;
        int number;
    } cases[] = {{"USB001", 1}, {"USB012", 12},    {"USB000", 0},   {"USB", 0},
                 {"USB1", 100}, {"xUSB001", 1800}, {"USBabc", 5451}};
    for (const auto& c : cases) EXPECT_EQ(app::UsbPortNumber(c.port), c.number) << c.port;
}

}  // namespace
