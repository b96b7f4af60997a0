// Runs N poll ticks of the status window's rules, or of one of their floors, against the
// simulator, for callgrind: two runs with different N give the instructions of one tick without
// the start-up.
// Usage: poll_tick_driver rules|floor|floor-in-place|floor-profile TICKS
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string_view>

#include "PollTick.h"

namespace {

std::optional<pollbench::Floor::Writes> FloorWrites(std::string_view mode) {
    if (mode == "floor") return pollbench::Floor::Writes::Rename;
    if (mode == "floor-in-place") return pollbench::Floor::Writes::InPlace;
    if (mode == "floor-profile") return pollbench::Floor::Writes::Profile;
    return std::nullopt;
}

}  // namespace

int main(int argc, char** argv) {
    const std::string_view mode = argc == 3 ? argv[1] : "";
    const std::optional<pollbench::Floor::Writes> writes = FloorWrites(mode);
    if (mode != "rules" && !writes) {
        std::fputs("usage: poll_tick_driver rules|floor|floor-in-place|floor-profile TICKS\n",
                   stderr);
        return 2;
    }
    const long ticks = std::atol(argv[2]);
    pollbench::Printer printer;
    pollbench::Rules rules(printer.root);
    if (rules.Title().empty()) {
        std::fputs("poll_tick_driver: the window has no status texts\n", stderr);
        return 1;
    }
    long answered = 0;
    if (!writes) {
        for (long i = 0; i < ticks; ++i) {
            rules.Tick();
            answered += rules.Answered() ? 1 : 0;
        }
    } else {
        pollbench::Floor floor(rules.SmdFile(), rules.WinIni(), *writes);
        for (long i = 0; i < ticks; ++i) answered += floor.Tick() ? 1 : 0;
    }
    if (answered != ticks) {
        std::fprintf(stderr, "poll_tick_driver: %ld of %ld ticks answered\n", answered, ticks);
        return 1;
    }
    return 0;
}
