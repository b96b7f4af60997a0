// Wall time of one poll tick of the status window's rules against the simulator, beside the
// bare work of the tick (bench/PollTick.h).
#include <benchmark/benchmark.h>

#include "PollTick.h"

namespace {

pollbench::Printer& SharedPrinter() {
    static pollbench::Printer printer;
    return printer;
}

pollbench::Rules& SharedRules() {
    static pollbench::Rules rules(SharedPrinter().root);
    return rules;
}

void BM_PollTick(benchmark::State& state) {
    pollbench::Rules& rules = SharedRules();
    if (rules.Title().empty()) state.SkipWithError("no status texts");
    for (auto _ : state) {
        rules.Tick();
        if (!rules.Answered()) state.SkipWithError("no answer");
    }
}

void FloorTicks(benchmark::State& state, pollbench::Floor::Writes writes) {
    const pollbench::Rules& rules = SharedRules();
    pollbench::Floor floor(rules.SmdFile(), rules.WinIni(), writes);
    for (auto _ : state) {
        if (!floor.Tick()) state.SkipWithError("no answer");
    }
    benchmark::DoNotOptimize(floor.Moved());
}

void BM_PollTickFloor(benchmark::State& state) {
    FloorTicks(state, pollbench::Floor::Writes::Rename);
}

void BM_PollTickFloorInPlace(benchmark::State& state) {
    FloorTicks(state, pollbench::Floor::Writes::InPlace);
}

void BM_PollTickFloorProfileWrites(benchmark::State& state) {
    FloorTicks(state, pollbench::Floor::Writes::Profile);
}

// The renaming floor last: its new inodes keep the file system busy for a while after it.
BENCHMARK(BM_PollTick)->UseRealTime();
BENCHMARK(BM_PollTickFloorInPlace)->UseRealTime();
BENCHMARK(BM_PollTickFloorProfileWrites)->UseRealTime();
BENCHMARK(BM_PollTickFloor)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
