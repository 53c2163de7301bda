#!/usr/bin/env bash
# The main job end to end: builds what it needs, makes the demo MS SQL Server database, stores
# a session that converts it and copies it into the embedded DB2 server, and runs that session
# through the console program twice: the first run creates and fills the DB2 tables, the
# second synchronizes them and, as nothing has changed, writes nothing.
#
# Everything it makes lives in its own folder ($MAIN_JOB_DIR, default <build>/main-job),
# started afresh on every call; the user's own settings and sessions are not touched.
set -euo pipefail
cd "$(dirname "$0")/.."
build=${BUILD_DIR:-build}
work=${MAIN_JOB_DIR:-$build/main-job}
session="Demo to DB2"

if [ ! -f "$build/build.ninja" ]; then
  cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=${BUILD_TYPE:-RelWithDebInfo}
fi
cmake --build "$build" --target Tavrel Tavrel_Cons nr-session-admin nr-mssql-admin nr-db2-admin
bin=$(cd "$build/bin" && pwd)

rm -rf "$work"
mkdir -p "$work/run"
work=$(cd "$work" && pwd)
export XDG_CONFIG_HOME="$work/config" XDG_DATA_HOME="$work/data" XDG_RUNTIME_DIR="$work/run"
export NR_DATA_ROOT="$work/data/velmora"
chmod 700 "$work/run"

echo "== The demo MS SQL Server database and an empty DB2 database"
"$bin/nr-mssql-admin" demo localhost MsDemo
"$bin/nr-db2-admin" create SAMPLE

echo "== The session: MsDemo converted for DB2 and copied into SAMPLE, schema APP"
"$bin/nr-session-admin" demo "$session" localhost MsDemo SAMPLE APP

count_rows() {
  local table total=0 n
  for table in CUSTOMERS PRODUCTS ORDERS ORDERLINES; do
    n=$("$bin/nr-db2-admin" sql SAMPLE APP "SELECT COUNT(*) FROM $table" | sed -n 2p | tr -d ' ')
    total=$((total + n))
  done
  echo "$total"
}
# The state of the destination: every stored row and the schema, in a stable order.
snapshot() {
  local table
  for table in CUSTOMERS PRODUCTS ORDERS ORDERLINES; do
    "$bin/nr-db2-admin" sql SAMPLE APP "SELECT * FROM $table ORDER BY 1"
  done
}

echo "== First run: create the tables and copy the rows"
set +e
"$bin/Tavrel_Cons" "/Session:$session"
first=$?
set -e
echo "== First run ended with $first"
[ "$first" -eq 0 ] || { echo "main job: the first run failed ($first)" >&2; exit 1; }
rows=$(count_rows)
echo "== DB2 holds $rows rows"
[ "$rows" -gt 0 ] || { echo "main job: no rows were copied" >&2; exit 1; }
before=$(snapshot)

echo "== Second run: synchronize (nothing has changed)"
set +e
"$bin/Tavrel_Cons" "/Session:$session"
second=$?
set -e
echo "== Second run ended with $second"
[ "$second" -eq 0 ] || { echo "main job: the second run failed ($second)" >&2; exit 1; }
after=$(snapshot)
if [ "$before" != "$after" ]; then
  echo "main job: the second run changed the destination" >&2
  diff <(echo "$before") <(echo "$after") >&2 || true
  exit 1
fi
echo "== The second run wrote nothing: DB2 still holds the same $rows rows"
echo "main job: 2 passed, 0 failed"
