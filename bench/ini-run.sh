#!/usr/bin/env bash
# A whole "INI" run of the network monitor as a process against the simulator, beside its
# floor: a minimal program that sends the same 21 datagrams and makes the same key writes.
# Target: within 2x. Build first: cmake --preset release && cmake --build --preset release
# Usage: bench/ini-run.sh [BUILD_DIR]   (default build/release)
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
bin=${1:-$top/build/release}/bin
address=127.0.0.78

root=$(mktemp -d)
sim_pid=""
cleanup() { [ -n "$sim_pid" ] && kill "$sim_pid" 2>/dev/null; wait 2>/dev/null || true; rm -rf "$root"; }
trap cleanup EXIT
KMX4410RS_ROOT=$root HOME=$root "$bin/kmx4410rs-setup" --network "$address" --no-autostart >/dev/null
"$bin/kmx4410rs-printer-sim" --udp "$address" --ready-file "$root/ready" &
sim_pid=$!
for _ in $(seq 200); do [ -e "$root/ready" ] && break; sleep 0.05; done

# One traced run gives the key writes the floor replays.
KMX4410RS_ROOT=$root KMX4410RS_TRACE=$root/trace "$bin/KMX4410RS_PSM_NET" INI
grep '"event":"write"' "$root/trace" |
  sed -E 's/.*"file":"([^"]*)","section":"([^"]*)","key":"([^"]*)","value":"([^"]*)".*/\1\t\2\t\3\t\4/' > "$root/writes"
datagrams=$(grep -c '"event":"send"' "$root/trace")
echo "one run: $datagrams datagrams, $(wc -l < "$root/writes") key writes" >&2

json=$root/hyperfine.json
KMX4410RS_ROOT=$root hyperfine -N --style basic --warmup 3 --runs "${KMX_BENCH_RUNS:-20}" --export-json "$json" \
  -n "KMX4410RS_PSM_NET INI" "$bin/KMX4410RS_PSM_NET INI" \
  -n "floor" "$bin/ini_floor $address $datagrams $root/writes" >&2
PYTHONPATH=$top/bench python3 - "$json" <<'PY'
import json, sys
from reportrow import report
r = {x["command"]: x["median"] for x in json.load(open(sys.argv[1]))["results"]}
run, floor = r["KMX4410RS_PSM_NET INI"], r["floor"]
print(f"INI run median: {run * 1000:.2f} ms")
print(f"floor median:   {floor * 1000:.2f} ms")
print(f"ratio:          {run / floor:.2f}x (target <= 2x): {'met' if run / floor <= 2 else 'MISSED'}")
report('whole "INI" run as a process', f"{run * 1000:.2f} ms", f"{floor * 1000:.2f} ms",
       run / floor, "<= 2x", run / floor <= 2)
PY
