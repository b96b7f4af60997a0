#!/usr/bin/env bash
# One whole recorder run (process start to exit) beside its floor: the sqlite3 client inserting
# the same row into the same database file. Target: the recorder's median within 1.5x of the
# floor's. Build first:
#   cmake -S . -B build/printlog-release -G Ninja -DCMAKE_BUILD_TYPE=Release
#   cmake --build build/printlog-release --target KMX4410RS_EXEPrintLog_NET kmx4410rs-setup
# Usage: bench/printlog-run.sh [BUILD_DIR]   (default build/printlog-release)
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$top/build/printlog-release}
exe=$(find "$build" -name KMX4410RS_EXEPrintLog_NET -type f -perm -u+x -print -quit)
[ -n "$exe" ] || { echo "printlog-run: no KMX4410RS_EXEPrintLog_NET under $build" >&2; exit 1; }

root=$(mktemp -d)
trap 'rm -rf "$root"' EXIT
KMX4410RS_ROOT=$root HOME=$root "$(dirname "$exe")/kmx4410rs-setup" --no-autostart >/dev/null
db="$root/ProgramData/VELM/KMX4410RS/KMX4410RS.MDB"
smd="$root/Program Files/VELM/KMX4410RS/KMX4410RS_SMD_NET.DAT"
# The driver's bytes, code page 936: 张三, 文档.docx
printf '[PRINT]\r\nUserName=\xd5\xc5\xc8\xfd\r\nComputerName=PC-01\r\nstrDocmentName=\xce\xc4\xb5\xb5.docx\r\nstrPrintTime=2024-05-01 10:00:00\r\nPageNum=3\r\nCopies=2\r\nPrintResult=OK\r\n' >"$smd"
insert="INSERT INTO PRINTDOC_NET (用户名, 计算机名, 文件名, 打印时间, 打印页数, 打印份数, 打印结果) VALUES ('张三', 'PC-01', '文档.docx', '2024-05-01 10:00:00', '3', '2', 'OK')"

export KMX4410RS_ROOT=$root
json="$root/hyperfine.json"
hyperfine -N --style basic --warmup 20 --runs "${KMX_BENCH_RUNS:-300}" --export-json "$json" \
  -n recorder "$exe" \
  -n "sqlite3 client (floor)" "sqlite3 $db \"$insert\"" >&2

rows=$(sqlite3 "$db" "SELECT count(DISTINCT 用户名 || 文件名 || 打印页数) || ' distinct of ' || count(*) FROM PRINTDOC_NET")
PYTHONPATH=$top/bench python3 - "$json" "$rows" <<'PY'
import json, sys
from reportrow import report
results = {r["command"]: r["median"] for r in json.load(open(sys.argv[1]))["results"]}
recorder = results["recorder"]
floor = results["sqlite3 client (floor)"]
ratio = recorder / floor
print(f"recorder median: {recorder * 1000:.3f} ms")
print(f"floor median:    {floor * 1000:.3f} ms (sqlite3 client, same row, same file)")
print(f"ratio:           {ratio:.2f}x (target <= 1.50x): {'met' if ratio <= 1.5 else 'MISSED'}")
print(f"rows written:    {sys.argv[2]}")
report("one recorder run (one job row)", f"{recorder * 1000:.2f} ms", f"{floor * 1000:.2f} ms",
       ratio, "<= 1.5x", ratio <= 1.5)
PY
