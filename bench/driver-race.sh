#!/usr/bin/env bash
# The suite's profile writes beside a driver that rewrites the same file in place every 2 ms
# (truncate, then write; once in one go, once pausing 3 ms in the middle), counted per 10,000
# of our writes: keys of an untouched section lost or altered, reads that missed a key that
# was always there, and each side's own key lost.
#
# A lost key is the race any two writers without a shared lock have when the other side's
# read-modify-write spans the write: it read before the write landed and wrote after it. Every
# loss is laid beside the other side's logged rounds; a loss no such round explains would be
# one our side adds beyond that race.
#
# Usage: bench/driver-race.sh [WRITES] [BUILD_DIR]   (defaults 10000, build/release)
# Run it as the owner of the file (or root): the suite then has file leases. Run it as
# another user (KMX_RACE_AS=nobody, as root) for the path without them; that path writes in
# place only into a file that has been still for a moment, so give the driver a pause between
# its rewrites that leaves it one (KMX_RACE_DRIVER_US=50000). KMX_RACE_THINK_US lets the driver
# take that long between its read and its write, which widens the race.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
writes=${1:-10000}
bin=${2:-$top/build/release}/bin
sim=$bin/kmx4410rs-driver-sim
[ -x "$sim" ] || { echo "build first: cmake --preset release && cmake --build --preset release" >&2; exit 1; }

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
chmod 777 "$work"
as=()
[ -n "${KMX_RACE_AS:-}" ] && as=(runuser -u "$KMX_RACE_AS" --)

# Losses of side A that some round of side B explains: B's read-modify-write overlapped the
# round in which A wrote, and ended before the round in which A found the loss ended.
explain() {
  awk 'FNR == NR { br[++nb] = $1; bw[nb] = $2; next }
       { ar[++na] = $1; aw[na] = $2; al[na] = $3 }
       END {
         j = 1; lost = 0; explained = 0
         for (k = 2; k <= na; k++) {
           if (!al[k]) continue
           lost++
           r = ar[al[k]]; w = aw[al[k]]; seen = aw[k]
           while (j < nb && bw[j] < r) j++
           for (i = (j > 3 ? j - 3 : 1); i <= nb && br[i] < w; i++)
             if (bw[i] > r && bw[i] < seen) { explained++; break }
         }
         printf "%d %d\n", lost, explained
       }' "$2" "$1"
}

printf '%-22s %8s %8s %10s %9s %7s %18s %18s\n' "driver" "ours" "theirs" "untouched" "defaults" \
  "failed" "ours lost (expl.)" "theirs lost (expl.)"
for pause in 0 3000; do
  file=$work/KMX4410RS_SMD.DAT
  {
    printf '[KEEP]\r\n'
    for i in $(seq 20); do printf 'Keep%d=value %d\r\n' "$i" "$i"; done
    printf '[DRVMSG]\r\nSTMreaddata=0\r\n[DRIVER]\r\nTick=0\r\n'
  } > "$file"
  chmod 666 "$file"
  "$sim" --file "$file" --key DRIVER/Tick --watch KEEP --interval-us "${KMX_RACE_DRIVER_US:-2000}" \
    --think-us "${KMX_RACE_THINK_US:-0}" --pause-us "$pause" \
    --stats "$work/driver.txt" --log "$work/driver.log" &
  driver=$!
  "${as[@]}" "$sim" --file "$file" --key DRVMSG/msgCode --watch KEEP --suite --count "$writes" \
    --interval-us 300 --stats "$work/suite.txt" --log "$work/suite.log"
  kill "$driver"; wait "$driver" || true
  value() { sed -E "s/(^|.* )$2=([0-9]+).*/\2/" "$1"; }
  read -r ours_lost ours_explained < <(explain "$work/suite.log" "$work/driver.log")
  read -r theirs_lost theirs_explained < <(explain "$work/driver.log" "$work/suite.log")
  ours=$(value "$work/suite.txt" writes)
  theirs=$(value "$work/driver.txt" writes)
  untouched=$(( $(value "$work/suite.txt" watched_altered) + $(value "$work/driver.txt" watched_altered) ))
  defaults=$(( $(value "$work/suite.txt" default_reads) + $(value "$work/driver.txt" default_reads) ))
  failed=$(value "$work/suite.txt" failed_writes)
  label=$([ "$pause" -eq 0 ] && echo "in one go" || echo "pausing 3 ms mid-write")
  printf '%-22s %8d %8d %10d %9d %7d %12d (%d) %12d (%d)\n' "$label" "$ours" "$theirs" "$untouched" \
    "$defaults" "$failed" "$ours_lost" "$ours_explained" "$theirs_lost" "$theirs_explained"
done
echo "untouched: untouched keys lost or altered; defaults: reads that missed a key;"
echo "failed: our writes refused after the write's patience (the file never settled);"
echo "lost (expl.): own keys lost, and how many of them the other side's overlapping round explains."
