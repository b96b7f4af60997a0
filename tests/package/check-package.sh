#!/usr/bin/env bash
# The Debian package as a person gets it: lintian and the desktop validators find no error in
# it, and its programs work from the extracted files with no setting but the home folder:
# the first-run tool, the query against the simulator, the window (offscreen), the recorder.
#
#   tests/package/check-package.sh [BUILD_DIR]   (default build/package, after cpack there)
set -euo pipefail
top=$(cd "$(dirname "$0")/../.." && pwd)
build=${1:-$top/build/package}
shopt -s nullglob
debs=("$build"/kmx4410rs_*.deb)
[ ${#debs[@]} -eq 1 ] || { echo "check-package: expected one package in $build" >&2; exit 1; }
deb=${debs[0]}
address=127.0.91.7

work=$(mktemp -d "${TMPDIR:-/tmp}/kmx-package.XXXXXX")
pids=()
cleanup() {
  for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
  wait 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT
fail() { echo "check-package: $*" >&2; exit 1; }

echo "lintian"
lintian --fail-on error --allow-root --no-tag-display-limit "$deb"

dpkg-deb -x "$deb" "$work/pkg"
usr=$work/pkg/usr
echo "desktop entries, AppStream, manual pages"
apps=("$usr"/share/applications/*.desktop)
[ ${#apps[@]} -gt 0 ] || fail "no desktop entry"
desktop-file-validate "${apps[@]}"
metainfo=("$usr"/share/metainfo/*.xml)
[ ${#metainfo[@]} -gt 0 ] || fail "no AppStream metadata"
appstreamcli validate --no-net --explain "${metainfo[@]}"
for program in "$usr"/bin/*; do
  page="$usr/share/man/man1/$(basename "$program").1.gz"
  [ -e "$page" ] || fail "no manual page for $(basename "$program")"
  warnings=$(MANWIDTH=80 man --warnings -l "$page" 2>&1 >/dev/null)
  [ -z "$warnings" ] || fail "$page: $warnings"
done

# A user's session: a home folder and nothing else of ours in the environment.
home=$work/home
mkdir -p "$home"
run() { env -i HOME="$home" PATH=/usr/bin:/bin "$@"; }
root=$home/.local/share/kmx4410rs
smd="$root/Program Files/VELM/KMX4410RS/KMX4410RS_SMD_NET.DAT"

echo "first run"
run "$usr/bin/kmx4410rs-setup" --network "$address"
[ -e "$home/.config/autostart/org.kmx4410rs.Monitor.desktop" ] || fail "no autostart entry"
grep -q "^Exec=$usr/bin/KMX4410RS_PSM_NET STM$" "$home/.config/autostart/org.kmx4410rs.Monitor.desktop" ||
  fail "the autostart entry does not start the network monitor's window"
run "$usr/bin/kmx4410rs-setup" --check >/dev/null || fail "--check after the first run found a problem"

echo "the query against the simulator"
run "$usr/bin/kmx4410rs-printer-sim" --udp "$address" --ready-file "$work/sim.ready" &
pids+=($!)
for _ in $(seq 200); do [ -e "$work/sim.ready" ] && break; sleep 0.05; done
run "$usr/bin/KMX4410RS_PSM_NET" INI
grep -q '^FWVersion=' "$smd" || fail "the query wrote no printer data"

echo "the window, offscreen"
run KMX4410RS_TRACE="$work/trace" "$usr/bin/KMX4410RS_PSM_NET" STM 2>"$work/window.err" &
window=$!
pids+=("$window")
for _ in $(seq 300); do grep -q '"event":"show"' "$work/trace" 2>/dev/null && break; sleep 0.05; done
grep -q '"event":"show"' "$work/trace" 2>/dev/null || fail "the window never showed: $(cat "$work/window.err")"
kill -TERM "$window"
wait "$window" || fail "the window mode ended with status $?"
grep -q '^StmInUse=0' "$root/windows/win.ini" || fail "StmInUse was not cleared"

echo "the recorder"
printf '[PRINT]\r\nUserName=package-check\r\nPageNum=2\r\n' >>"$smd"
run "$usr/bin/KMX4410RS_EXEPrintLog_NET"
run "$usr/bin/KMX4410RS_EXEPrintLog_NET" --list | grep -q package-check || fail "no row recorded"
echo "package ok: $(basename "$deb")"
