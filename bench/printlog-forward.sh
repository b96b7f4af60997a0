#!/usr/bin/env bash
# Forwarding to a PostgreSQL server on loopback, beside its floors (hyperfine, Release build):
#  1. one recording that forwards its row, against the same work done bare: the sqlite3 client
#     inserting the row plus psql inserting it on the server (the sum of their medians).
#     Target: within 1.5x.
#  2. --forward of a backlog of 10,000 rows (one transaction), against psql's \copy of the same
#     rows into the same table. Target: within 2x.
# The server is made here by initdb in a temporary folder (as user postgres when run as root),
# with its default settings, and stopped at the end. Build first:
#   cmake --preset release && cmake --build build/release --target KMX4410RS_EXEPrintLog_NET kmx4410rs-setup
# Usage: bench/printlog-forward.sh [BUILD_DIR]   (default build/release)
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$top/build/release}
exe=$(find "$build" -name KMX4410RS_EXEPrintLog_NET -type f -perm -u+x -print -quit)
[ -n "$exe" ] || { echo "printlog-forward: no KMX4410RS_EXEPrintLog_NET under $build" >&2; exit 1; }
bindir=$(pg_config --bindir)

work=$(mktemp -d)
as_server=()
if [ "$(id -u)" -eq 0 ]; then
  chown postgres "$work"
  as_server=(runuser -u postgres --)
fi
stop() {
  "${as_server[@]}" "$bindir/pg_ctl" -D "$work/data" -m fast stop >/dev/null 2>&1 || true
  rm -rf "$work"
}
trap stop EXIT

port=$(python3 -c 'import socket; s = socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])')
"${as_server[@]}" "$bindir/initdb" -D "$work/data" -U postgres -A trust -E UTF8 --locale=C \
  --no-instructions >"$work/initdb.log"
# Fails loudly when the port was taken meanwhile.
"${as_server[@]}" "$bindir/pg_ctl" -D "$work/data" -w -l "$work/server.log" \
  -o "-k $work -h 127.0.0.1 -p $port" start >/dev/null
admin() { psql -X -q -v ON_ERROR_STOP=1 "host=$work port=$port user=postgres dbname=$1" "${@:2}"; }
admin postgres -c "CREATE DATABASE printlog"
admin printlog -f "$top/src/printlog/server-schema.sql" >/dev/null
admin postgres -c "CREATE ROLE recorder LOGIN IN ROLE printlog_recorder"
conn="host=127.0.0.1 port=$port dbname=printlog user=recorder sslmode=disable"

# A root that records and forwards.
root=$work/root
make_root() {  # folder: the root with its database, as kmx4410rs-setup makes it
  KMX4410RS_ROOT=$1 HOME=$work "$(dirname "$exe")/kmx4410rs-setup" --no-autostart >/dev/null
  echo "$1/ProgramData/VELM/KMX4410RS/KMX4410RS.MDB"
}
db=$(make_root "$root")
smd="$root/Program Files/VELM/KMX4410RS/KMX4410RS_SMD_NET.DAT"
# The driver's bytes, code page 936: 张三, 文档.docx
printf '[PRINT]\r\nUserName=\xd5\xc5\xc8\xfd\r\nComputerName=PC-01\r\nstrDocmentName=\xce\xc4\xb5\xb5.docx\r\nstrPrintTime=2024-05-01 10:00:00\r\nPageNum=3\r\nCopies=2\r\nPrintResult=OK\r\n' >"$smd"
printf '[Server]\r\nConnection=%s\r\n' "$conn" >"$root/ProgramData/VELM/KMX4410RS/KMX4410RS_PRINTLOG.INI"
columns="用户名, 计算机名, 文件名, 打印时间, 打印页数, 打印份数, 打印结果"
values="'张三', 'PC-01', '文档.docx', '2024-05-01 10:00:00', '3', '2', 'OK'"

export KMX4410RS_ROOT=$root
runs=${KMX_BENCH_RUNS:-200}
hyperfine -N --style basic --warmup 20 --runs "$runs" --export-json "$work/one.json" \
  -n "recorder, forwarding" "$exe" \
  -n "sqlite3 client" "sqlite3 $db \"INSERT INTO PRINTDOC_NET ($columns) VALUES ($values)\"" \
  -n "psql" "psql -X -q \"$conn\" -c \"INSERT INTO printdoc_net (machine, local_id, $columns) VALUES (gen_random_uuid(), 1, $values)\"" >&2
machine=$(sqlite3 "$db" "SELECT machine FROM PRINTDOC_NET_MACHINE")
oneCheck="$(sqlite3 "$db" "SELECT forwarded_through FROM PRINTDOC_NET_MACHINE") recorded rows forwarded, $(admin printlog -tA -c "SELECT count(*) FROM printdoc_net WHERE machine = '$machine'") on the server"

# A backlog of 10,000 rows: a second root, its forwarding state made, then the rows.
backlog=$work/backlog
bdb=$(make_root "$backlog")
printf '[Server]\r\nConnection=%s\r\n' "$conn" >"$backlog/ProgramData/VELM/KMX4410RS/KMX4410RS_PRINTLOG.INI"
KMX4410RS_ROOT=$backlog "$exe" --forward >/dev/null
sqlite3 "$bdb" "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 10000)
  INSERT INTO PRINTDOC_NET ($columns) SELECT '张三', 'PC-' || (i % 20), '文档' || i || '.docx',
  '2024-05-01 10:00:00', i % 50 + 1, 1, 'OK' FROM n"
cp "$bdb" "$work/backlog.template"
sqlite3 -csv "$bdb" "SELECT $columns, machine, local_id FROM PRINTDOC_NET_FORWARD, PRINTDOC_NET_MACHINE ORDER BY local_id" >"$work/rows.csv"
truncate="psql -X -q 'host=$work port=$port user=postgres dbname=printlog' -c 'TRUNCATE printdoc_net'"
hyperfine --style basic --warmup 2 --runs "${KMX_BENCH_BACKLOG_RUNS:-15}" --export-json "$work/backlog.json" \
  --prepare "cp '$work/backlog.template' '$bdb' && $truncate" \
  -n "recorder --forward, 10,000 rows" "KMX4410RS_ROOT='$backlog' '$exe' --forward" \
  -n "psql \\copy, 10,000 rows" "psql -X -q '$conn' -c \"\\copy printdoc_net ($columns, machine, local_id) FROM '$work/rows.csv' WITH (FORMAT csv)\"" >&2
# Once more, to see what one --forward did: all rows, one transaction (one now()), all marked.
cp "$work/backlog.template" "$bdb"
admin printlog -c "TRUNCATE printdoc_net"
KMX4410RS_ROOT=$backlog "$exe" --forward >/dev/null
backlogCheck="$(admin printlog -tA -c "SELECT count(*) || ' rows on the server in ' || count(DISTINCT received) || ' transaction(s)' FROM printdoc_net"), $(sqlite3 "$bdb" "SELECT forwarded_through FROM PRINTDOC_NET_MACHINE") marked"

PYTHONPATH=$top/bench python3 - "$work/one.json" "$work/backlog.json" "$oneCheck" "$backlogCheck" <<'PY'
import json, sys
from reportrow import report
def medians(path):
    return {r["command"]: r["median"] for r in json.load(open(path))["results"]}
one = medians(sys.argv[1])
recorder = one["recorder, forwarding"]
floor = one["sqlite3 client"] + one["psql"]
ratio = recorder / floor
print(f"recording with forwarding: {recorder * 1000:.2f} ms")
print(f"floor:                     {floor * 1000:.2f} ms (sqlite3 client {one['sqlite3 client'] * 1000:.2f} ms + psql {one['psql'] * 1000:.2f} ms)")
print(f"ratio:                     {ratio:.2f}x (target <= 1.50x): {'met' if ratio <= 1.5 else 'MISSED'}")
print(f"check:                     {sys.argv[3]}")
report("one recorder run forwarding its row (PostgreSQL on loopback)", f"{recorder * 1000:.2f} ms",
       f"{floor * 1000:.2f} ms (sqlite3 + psql)", ratio, "<= 1.5x", ratio <= 1.5)
b = medians(sys.argv[2])
forward = b["recorder --forward, 10,000 rows"]
copy = b["psql \\copy, 10,000 rows"]
ratio = forward / copy
print(f"--forward, 10,000 rows:    {forward * 1000:.1f} ms")
print(f"psql \\copy, same rows:     {copy * 1000:.1f} ms")
print(f"ratio:                     {ratio:.2f}x (target <= 2.00x): {'met' if ratio <= 2.0 else 'MISSED'}")
print(f"check (one more --forward): {sys.argv[4]}")
report("--forward of a 10,000-row backlog", f"{forward * 1000:.0f} ms",
       f"{copy * 1000:.0f} ms (psql \\copy)", ratio, "<= 2x", ratio <= 2.0)
PY
