#!/usr/bin/env bash
# One poll tick of the status window's rules (network build, a ready printer, no job) against
# the simulator, beside the floors of its work (bench/PollTick.h): wall time with Google
# Benchmark (poll_tick_bench), and instructions and system calls with callgrind over
# poll_tick_driver, run for two numbers of ticks so that the start-up drops out.
# Target: within 1.5x of the floor. Build first: cmake --preset release && cmake --build build/release -j2
# Usage: bench/poll-tick.sh [BUILD_DIR]   (default build/release)
# KMX_BENCH_CPU: the core for the wall-time runs (default 1); KMX_BENCH_REPETITIONS (default 10).
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
bin=${1:-$top/build/release}/bin
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT

# One core for the bench and the simulator it starts: the wake-up of a simulator on the other
# core took 20 to 100 µs at random on the development machine, more than the work compared.
taskset -c "${KMX_BENCH_CPU:-1}" \
  "$bin/poll_tick_bench" --benchmark_repetitions="${KMX_BENCH_REPETITIONS:-10}" \
  --benchmark_report_aggregates_only=true --benchmark_out="$out/wall.json" \
  --benchmark_out_format=json >&2

short=20
long=220
for mode in rules floor floor-in-place floor-profile; do
  for ticks in $short $long; do
    valgrind --tool=callgrind --collect-systime=nsec --callgrind-out-file="$out/$mode.$ticks" \
      "$bin/poll_tick_driver" "$mode" "$ticks" 2>"$out/valgrind.log" ||
      { cat "$out/valgrind.log" >&2; exit 1; }
  done
done

PYTHONPATH=$top/bench python3 - "$out" "$short" "$long" <<'PY'
import json, sys
from reportrow import report
out, short, long_ = sys.argv[1], int(sys.argv[2]), int(sys.argv[3])
wall, cpu = {}, {}
for b in json.load(open(f"{out}/wall.json"))["benchmarks"]:
    if b.get("aggregate_name") == "median":
        wall[b["run_name"].split("/")[0]] = b["real_time"] / 1000  # µs
        cpu[b["run_name"].split("/")[0]] = b["cpu_time"] / 1000
def totals(mode, ticks):
    for line in open(f"{out}/{mode}.{ticks}"):
        if line.startswith("totals:"):
            return [int(x) for x in line.split()[1:]]
def per_tick(mode):
    a, b = totals(mode, short), totals(mode, long_)
    return [(y - x) / (long_ - short) for x, y in zip(a, b)]
rows = [("rules", "BM_PollTick", "the window's rules"),
        ("floor", "BM_PollTickFloor", "floor: bare reads, whole-file rewrite and rename per write"),
        ("floor-in-place", "BM_PollTickFloorInPlace", "floor: bare reads, one byte written in place per write"),
        ("floor-profile", "BM_PollTickFloorProfileWrites", "floor: bare reads, the profile layer's writes")]
rules_wall, (rules_ir, rules_sys, _, _) = wall["BM_PollTick"], per_tick("rules")
print(f"{'one poll tick (medians)':60} {'wall µs':>8} {'ratio':>6} {'CPU µs':>7} {'instr.':>7} {'ratio':>6} {'syscalls':>8}")
for mode, name, label in rows:
    ir, sys_count, _, _ = per_tick(mode)
    w = wall[name]
    print(f"{label:60} {w:8.1f} {rules_wall / w:5.2f}x {cpu[name]:7.1f} {ir:7.0f} {rules_ir / ir:5.1f}x {sys_count:8.1f}")
print("ratio: the rules' figure over the row's (target <= 1.5x against the floor)")
# The report's floor is the strictest: bare reads and the one-byte flags written in place.
floor_wall = wall["BM_PollTickFloorInPlace"]
report("one poll tick, wall time (network build, ready printer)", f"{rules_wall:.1f} µs",
       f"{floor_wall:.1f} µs", rules_wall / floor_wall, "<= 1.5x", rules_wall / floor_wall <= 1.5)
PY
