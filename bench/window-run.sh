#!/usr/bin/env bash
# The network monitor's status window ("KMX4410RS_PSM_NET STM") against the simulator on
# loopback (a ready printer: after the first poll the window hides into the tray) on Xvfb with
# the tray host trayer and a session bus, no window manager; beside its floor, window_floor (a
# bare Qt dialog of the same size with a tray icon). Both are started and measured by run_probe
# in the same way, in turn:
#   start  from just before the process starts until its window is mapped (the X server's
#          MapNotify, seen as an event);
#   idle   after 5 s to settle (both are in the tray after 3 s), the CPU time of one idle minute
#          (utime + stime of /proc/PID/stat; the poll included), and at its end VmRSS and Pss.
# Targets: start within 1.5x of the floor, RSS within 1.2x, idle CPU under 0.2 % of one core.
# Build first: cmake --preset release && cmake --build build/release -j2
# Usage: bench/window-run.sh [BUILD_DIR]   (default build/release)
# KMX_BENCH_START_RUNS: start-only runs of each (default 10); KMX_BENCH_IDLE_RUNS: runs of each
# with the idle minute (default 3, which also count as starts); KMX_BENCH_IDLE_SECONDS (60).
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
bin=${1:-$top/build/release}/bin
address=127.0.0.80
idle=${KMX_BENCH_IDLE_SECONDS:-60}

work=$(mktemp -d)
pids=()
cleanup() {
  for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
  wait 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT

root=$work/root
KMX4410RS_ROOT=$root HOME=$work "$bin/kmx4410rs-setup" --network "$address" --no-autostart >/dev/null
"$bin/kmx4410rs-printer-sim" --udp "$address" --ready-file "$work/sim.ready" &
pids+=($!)

exec 3>"$work/display"
Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp >/dev/null 2>&1 &
pids+=($!)
exec 3>&-
for _ in $(seq 200); do [ -s "$work/display" ] && [ -e "$work/sim.ready" ] && break; sleep 0.05; done
export DISPLAY=:$(head -1 "$work/display")
export XDG_RUNTIME_DIR=$work/runtime
mkdir -m 700 "$XDG_RUNTIME_DIR"
bus=$(dbus-daemon --session --fork --print-address=1 --print-pid=1)
export DBUS_SESSION_BUS_ADDRESS=$(head -1 <<<"$bus")
pids+=("$(tail -1 <<<"$bus")")
trayer --edge bottom --align right --widthtype request --height 24 --transparent false \
  --tint 0x404040 >/dev/null 2>&1 &
pids+=($!)
for _ in $(seq 200); do xwininfo -root -tree 2>/dev/null | grep -q '"panel"' && break; sleep 0.05; done
export KMX4410RS_ROOT=$root

results=$work/results
probe() {  # name, run_probe options...
  local name=$1
  shift
  case $name in
    monitor) "$bin/run_probe" --window KMX4410RS_NET "$@" -- "$bin/KMX4410RS_PSM_NET" STM ;;
    floor) "$bin/run_probe" --window KMX4410RS_FLOOR "$@" -- "$bin/window_floor" ;;
  esac | sed "s/^/$name /" >>"$results"
}
# One of each unmeasured first: the files the programs load are in the page cache after it.
probe monitor && probe floor && : >"$results"
for run in $(seq "${KMX_BENCH_START_RUNS:-10}"); do
  probe monitor
  probe floor
done
for run in $(seq "${KMX_BENCH_IDLE_RUNS:-3}"); do
  echo "idle run $run: $((2 * (idle + 6))) s" >&2
  probe monitor --settle 5 --idle "$idle"
  probe floor --settle 5 --idle "$idle"
done

PYTHONPATH=$top/bench python3 - "$results" "$idle" <<'PY'
import statistics, sys
from reportrow import report
figures = {}
for line in open(sys.argv[1]):
    name, *rest = line.split()
    for key, value in zip(rest[::2], rest[1::2]):
        figures.setdefault((name, key), []).append(float(value))
idle = float(sys.argv[2])
def median(name, key):
    values = figures.get((name, key), [])
    return statistics.median(values) if values else float("nan"), len(values)
rows = [("start_ms", "start to window mapped (ms)", 1.5),
        ("rss_kb", f"VmRSS after {idle:.0f} s in the tray (KiB)", 1.2),
        ("pss_kb", f"Pss after {idle:.0f} s in the tray (KiB)", None),
        ("cpu_ms", f"CPU time of {idle:.0f} idle s (ms, clock ticks)", None),
        ("cpu_ms_exact", f"CPU time of {idle:.0f} idle s (ms, schedstat)", None)]
print(f"{'status window vs floor (medians)':45} {'window':>9} {'floor':>9} {'ratio':>6}  runs  target")
for key, label, target in rows:
    (m, n), (f, _) = median("monitor", key), median("floor", key)
    ratio = f"{m / f:5.2f}x" if f > 0 else "     -"
    verdict = ""
    if target:
        verdict = f"<= {target}x: {'met' if m / f <= target else 'MISSED'}"
    print(f"{label:45} {m:9.1f} {f:9.1f} {ratio}  {n:4d}  {verdict}")
    if target:
        unit = "ms" if key == "start_ms" else "KiB"
        report(f"status window: {label}", f"{m:.0f} {unit}", f"{f:.0f} {unit} (bare Qt dialog)",
               m / f, f"<= {target}x", m / f <= target)
for name in ("monitor", "floor"):
    ticks, _ = median(name, "cpu_ms")
    exact, _ = median(name, "cpu_ms_exact")
    share = 100 * ticks / (idle * 1000)
    print(f"idle CPU of the {name:7}: {share:.3f} % of one core ({100 * exact / (idle * 1000):.3f} % "
          f"by schedstat; target < 0.2 %): {'met' if share < 0.2 else 'MISSED'}")
    if name == "monitor":
        floor_share = 100 * median("floor", "cpu_ms_exact")[0] / (idle * 1000)
        report("status window in the tray, idle CPU (Xvfb, tray host)",
               f"{100 * exact / (idle * 1000):.3f} %", f"{floor_share:.3f} % (bare Qt dialog)",
               None, "< 0.2 % of a core", share < 0.2)
PY
