#!/usr/bin/env bash
# The day in the tray, shortened: the network and the USB monitor each run their window for
# MINUTES against the simulator, which walks through every status code of the window's table
# (a new one every 20 s), starts and ends print jobs, and drops off (silent over UDP, its
# USB device gone) for 40 s every 10 minutes. Each monitor's resident memory, descriptors,
# threads and CPU time are sampled every minute; the summary says whether they stayed flat.
# Not part of the test command: it takes an hour by default.
#
#   bench/soak.sh [MINUTES] [BUILD_DIR]     (default 60, build/release)
#
# With ASAN=1 and BUILD_DIR an address-sanitizer build (build/asan-ubsan), the monitors' leak
# check runs at their end instead: shorter runs (MINUTES=5) are enough for it.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
minutes=${1:-60}
build=${2:-$top/build/release}
bin=$build/bin
out=${KMX_SOAK_OUT:-$top/build/soak-$(date +%Y%m%d-%H%M%S)}
mkdir -p "$out"
address=127.0.93.1
seconds=$((minutes * 60))

for program in KMX4410RS_PSM KMX4410RS_PSM_NET kmx4410rs-printer-sim kmx4410rs-setup; do
  [ -x "$bin/$program" ] || { echo "soak: build $bin/$program first" >&2; exit 1; }
done

pids=()
cleanup() {
  for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
  wait 2>/dev/null || true
}
trap cleanup EXIT

# A display of its own with a notification area, as a desktop session has.
if [ -z "${DISPLAY:-}" ]; then
  display=:$((110 + $$ % 50))
  Xvfb "$display" -screen 0 1280x800x24 -nolisten tcp >/dev/null 2>&1 &
  pids+=($!)
  for _ in $(seq 100); do [ -e "/tmp/.X11-unix/X${display#:}" ] && break; sleep 0.05; done
  export DISPLAY=$display
  trayer --edge bottom --align right --widthtype request --height 24 >/dev/null 2>&1 &
  pids+=($!)
fi
export XDG_RUNTIME_DIR=${XDG_RUNTIME_DIR:-$out/runtime}
mkdir -p "$XDG_RUNTIME_DIR" && chmod 700 "$XDG_RUNTIME_DIR"

mapfile -t codes < <(grep -oE '^ +\{[0-9]{5},' "$top/src/monitor/StatusTable.cpp" | tr -dc '0-9\n')
[ ${#codes[@]} -eq 60 ] || { echo "soak: expected 60 status codes, found ${#codes[@]}" >&2; exit 1; }

# scenario FILE FIRST_CODE LENGTH_S SILENT_GAPS: the status every 20 s from code FIRST_CODE on,
# and a print job of 45 s every 2 minutes; with SILENT_GAPS, 40 s of silence every 10 minutes.
scenario() {
  local file=$1 first=$2 length=$3 gaps=$4 t i=$2
  {
    echo "[*status]"
    for ((t = 0; t < length; t += 20)); do
      echo "from = ${t}s"
      if [ "$gaps" = 1 ] && [ $((t % 600)) -ge 560 ]; then
        echo "silence"
      else
        printf 'reply = Status=Soak CODE=%s\\r\\n\n' "${codes[$((i % 60))]}"
      fi
      i=$((i + 1))
    done
    echo "[*job]"
    for ((t = 0; t < length; t += 120)); do
      printf 'from = %ss\nprinting = 1\nsending = 0\nfrom = %ss\nprinting = 0\n' "$t" $((t + 45))
    done
  } >"$file"
}

make_root() {
  local root=$1
  shift
  KMX4410RS_ROOT=$root HOME=$out/home "$bin/kmx4410rs-setup" "$@" --no-autostart >/dev/null
}

net_root=$out/net
usb_root=$out/usb
make_root "$net_root" --network "$address"
make_root "$usb_root" --usb
mkdir -p "$usb_root/devices"
net_smd="$net_root/Program Files/VELM/KMX4410RS/KMX4410RS_SMD_NET.DAT"
usb_smd="$usb_root/Program Files/VELM/KMX4410RS/KMX4410RS_SMD.DAT"

scenario "$out/net.scenario" 0 "$seconds" 1
"$bin/kmx4410rs-printer-sim" --udp "$address" --scenario "$out/net.scenario" \
  --job-file "$net_smd" --log "$out/net-printer.log" &
pids+=($!)

# The USB printer leaves the bus for 40 s every 10 minutes: each stretch on the bus is a
# simulator of its own, going on with the codes where the last one stopped.
usb_printer() {
  local segment=0 pid=""
  trap 'kill $pid 2>/dev/null; exit 0' TERM
  while :; do
    scenario "$out/usb-$segment.scenario" $((segment * 28)) 560 0
    "$bin/kmx4410rs-printer-sim" --usb-device "$usb_root/devices/printer" \
      --hardware-id 'USB\VID_0EFD&PID_0097&REV_0100' --scenario "$out/usb-$segment.scenario" \
      --job-file "$usb_smd" --log "$out/usb-printer-$segment.log" &
    pid=$!
    sleep 560 & wait $! || true
    kill "$pid" 2>/dev/null || true
    wait "$pid" 2>/dev/null || true
    sleep 40 & wait $! || true
    segment=$((segment + 1))
  done
}
usb_printer &
pids+=($!)
sleep 1

if [ "${ASAN:-0}" = 1 ]; then
  export ASAN_OPTIONS=detect_leaks=1:log_path=$out/asan
fi
KMX4410RS_ROOT=$net_root "$bin/KMX4410RS_PSM_NET" STM 2>"$out/net-monitor.err" &
net_pid=$!
pids+=("$net_pid")
KMX4410RS_ROOT=$usb_root KMX4410RS_USB_DEVICES=$usb_root/devices "$bin/KMX4410RS_PSM" STM \
  2>"$out/usb-monitor.err" &
usb_pid=$!
pids+=("$usb_pid")

sample() {
  local name=$1 pid=$2 minute=$3 rss threads fds cpu
  rss=$(awk '/^VmRSS:/ { print $2 }' "/proc/$pid/status")
  threads=$(awk '/^Threads:/ { print $2 }' "/proc/$pid/status")
  fds=$(find "/proc/$pid/fd" -mindepth 1 -maxdepth 1 | wc -l)
  cpu=$(awk '{ print $14 + $15 }' "/proc/$pid/stat")
  echo "$name,$minute,$rss,$fds,$threads,$cpu" >>"$out/samples.csv"
}
echo "monitor,minute,rss_kb,fds,threads,cpu_ticks" >"$out/samples.csv"
echo "soak: $minutes minutes, samples in $out/samples.csv" >&2
for ((minute = 0; minute <= minutes; minute++)); do
  for entry in "network:$net_pid" "usb:$usb_pid"; do
    kill -0 "${entry#*:}" 2>/dev/null || { echo "soak: the ${entry%%:*} monitor ended early" >&2; exit 1; }
    sample "${entry%%:*}" "${entry#*:}" "$minute"
  done
  if [ "$minute" -lt "$minutes" ]; then sleep 60; fi
done

status=0
for entry in "network:$net_pid:$net_root" "usb:$usb_pid:$usb_root"; do
  IFS=: read -r name pid root <<<"$entry"
  kill -TERM "$pid"
  if ! wait "$pid"; then
    echo "soak: the $name monitor ended with a failure" >&2
    status=1
  fi
  grep -q '^StmInUse=0' "$root/windows/win.ini" || { echo "soak: $name left StmInUse set" >&2; status=1; }
done

# Flat: after the first five minutes (fonts, pictures, the first pop-ups), the last sample
# against the first; CPU as a share of one core over the whole run.
python3 - "$out/samples.csv" "$minutes" <<'PY' || status=1
import csv, sys
rows = list(csv.DictReader(open(sys.argv[1])))
minutes = int(sys.argv[2])
clock = 100  # USER_HZ
ok = True
print(f"{'monitor':8} {'RSS kB (5 min -> end)':>24} {'fds':>9} {'threads':>9} {'CPU % of a core':>16}")
for name in ("network", "usb"):
    series = [r for r in rows if r["monitor"] == name]
    base = next((r for r in series if int(r["minute"]) >= min(5, minutes)), series[0])
    last = series[-1]
    rss0, rss1 = int(base["rss_kb"]), int(last["rss_kb"])
    cpu = (int(last["cpu_ticks"]) - int(series[0]["cpu_ticks"])) / clock
    span = max(1, int(last["minute"]) - int(series[0]["minute"])) * 60
    # A descriptor fewer at the last sample (a socket between polls) is no growth.
    flat = (rss1 - rss0) <= max(1024, rss0 // 50) and last["fds"] <= base["fds"] and last["threads"] <= base["threads"]
    ok = ok and flat
    print(f"{name:8} {rss0:>11} -> {rss1:<10} {base['fds']:>4} -> {last['fds']:<3} "
          f"{base['threads']:>4} -> {last['threads']:<3} {100 * cpu / span:>15.3f}"
          + ("" if flat else "   GREW"))
sys.exit(0 if ok else 1)
PY
if [ "${ASAN:-0}" = 1 ]; then
  # The logs also list the built-in suppressions that were used; only an error counts.
  if grep -qs 'ERROR: \(LeakSanitizer\|AddressSanitizer\)\|runtime error:' "$out"/asan.* "$out"/*.err; then
    echo "soak: the leak check reported (see $out/asan.*):" >&2
    grep -h -A3 'ERROR: LeakSanitizer' "$out"/asan.* | head -n 40 >&2
    status=1
  else
    echo "leak check: nothing reported"
  fi
fi
exit "$status"
