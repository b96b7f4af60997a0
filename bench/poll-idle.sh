#!/usr/bin/env bash
# Idle CPU of the network monitor's status window polling a ready printer (the simulator on
# loopback) for a minute, as a process without a display: Qt's offscreen platform, no tray
# host, no session bus. run_probe starts it, lets it settle for 5 s, and reads utime + stime of
# /proc/PID/stat before and after the idle stretch (the poll every 3 s included). Then once under
# callgrind, the user-space instructions of the same stretch, which the machine's load does not
# move (callgrind_control zeroes the counts after the settling and dumps them at the end).
# Target: under 0.2 % of one core. Build first: cmake --preset release && cmake --build build/release -j2
# Usage: bench/poll-idle.sh [BUILD_DIR]   (default build/release)
# KMX_BENCH_IDLE_RUNS (default 3), KMX_BENCH_IDLE_SECONDS (default 60).
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
bin=${1:-$top/build/release}/bin
address=127.0.0.82
idle=${KMX_BENCH_IDLE_SECONDS:-60}

work=$(mktemp -d)
sim_pid=""
cleanup() { [ -n "$sim_pid" ] && kill "$sim_pid" 2>/dev/null; wait 2>/dev/null || true; rm -rf "$work"; }
trap cleanup EXIT
root=$work/root
KMX4410RS_ROOT=$root HOME=$work "$bin/kmx4410rs-setup" --network "$address" --no-autostart >/dev/null
"$bin/kmx4410rs-printer-sim" --udp "$address" --ready-file "$work/sim.ready" --log "$work/sim.log" &
sim_pid=$!
for _ in $(seq 200); do [ -e "$work/sim.ready" ] && break; sleep 0.05; done
mkdir -m 700 "$work/runtime"

for run in $(seq "${KMX_BENCH_IDLE_RUNS:-3}"); do
  echo "run $run: $((idle + 5)) s" >&2
  : >"$work/sim.log"
  env -u DISPLAY -u WAYLAND_DISPLAY -u DBUS_SESSION_BUS_ADDRESS XDG_RUNTIME_DIR="$work/runtime" \
    KMX4410RS_ROOT="$root" "$bin/run_probe" --settle 5 --idle "$idle" -- \
    "$bin/KMX4410RS_PSM_NET" STM >>"$work/results"
  echo "polls $(grep -c 'GetStatus;' "$work/sim.log")" >>"$work/results"
done

echo "callgrind run: about $((idle + 40)) s" >&2
: >"$work/sim.log"
env -u DISPLAY -u WAYLAND_DISPLAY -u DBUS_SESSION_BUS_ADDRESS XDG_RUNTIME_DIR="$work/runtime" \
  KMX4410RS_ROOT="$root" valgrind --tool=callgrind --callgrind-out-file="$work/idle.cg" \
  "$bin/KMX4410RS_PSM_NET" STM 2>/dev/null &
vg=$!
for _ in $(seq 1200); do grep -q 'GetStatus;' "$work/sim.log" && break; sleep 0.05; done
sleep 5
callgrind_control -z "$vg" >/dev/null
before=$(grep -c 'GetStatus;' "$work/sim.log")
sleep "$idle"
callgrind_control -d "$vg" >/dev/null
echo "callgrind $(grep '^totals:' "$work/idle.cg.1" | cut -d' ' -f2)" \
  "$(($(grep -c 'GetStatus;' "$work/sim.log") - before))" >>"$work/results"
kill "$vg"
wait "$vg" 2>/dev/null || true

PYTHONPATH=$top/bench python3 - "$work/results" "$idle" <<'PY'
import statistics, sys
from reportrow import report
idle = float(sys.argv[2])
ticks, exact, polls = [], [], []
for line in open(sys.argv[1]):
    f = line.split()
    if f[0] == "polls":
        polls.append(int(f[1]))
        continue
    if f[0] == "callgrind":
        instructions, cg_polls = int(f[1]), int(f[2])
        continue
    d = dict(zip(f[::2], map(float, f[1::2])))
    ticks.append(d["cpu_ms"])
    exact.append(d["cpu_ms_exact"])
share = 100 * statistics.median(ticks) / (idle * 1000)
print(f"offscreen, no tray: {len(ticks)} runs, polls a run {polls}")
print(f"CPU time of {idle:.0f} idle s, median: {statistics.median(ticks):.1f} ms (clock ticks), "
      f"{statistics.median(exact):.1f} ms (schedstat)")
print(f"idle CPU: {share:.3f} % of one core (target < 0.2 %): {'met' if share < 0.2 else 'MISSED'}")
report("status window polling, idle CPU (offscreen, no tray)",
       f"{100 * statistics.median(exact) / (idle * 1000):.3f} %", "", None, "< 0.2 % of a core",
       share < 0.2)
print(f"instructions of {idle:.0f} idle s (callgrind, user space): {instructions:,} "
      f"({cg_polls} polls, {instructions / max(cg_polls, 1):,.0f} a poll, the toolkit's share included)")
PY
