#!/usr/bin/env bash
# Trigger synchronization against what a user's database does to it, through the programs: two
# MS SQL Server databases of $ROWS rows (default 100,000), a session made with
# `nr-session-admin demo-mssql ... --sync triggers`, run with Tavrel_Cons.
#   1. Writers: $WRITER_ROUNDS times (default 5) a batch of rows is changed, and a writer keeps
#      updating random rows of that batch on the source while the next run replays it; the run
#      after it, with no writer, must leave the destination equal to the source and both
#      change logs empty.
#   2. Kills: $KILLS times (default 20) a batch of keys is moved on the source, the program is
#      killed (SIGKILL) once the replay has removed some of their records, and one more run must
#      end with 0, leave both change logs empty and the destination equal to the source.
# $BATCH (default 250) rows are changed or moved per round. WRITER_ROUNDS=0 or KILLS=0 leaves a
# part out. Everything lives in its own folder ($RACES_DIR, default <build>/trigger-sync-races),
# started afresh on every call. Not run by CI: it takes long (a row write of the stand-in costs
# about a tenth of a second on a table of 100,000 rows in a sanitizer build).
set -euo pipefail
cd "$(dirname "$0")/.."
build=${BUILD_DIR:-build}
work=${RACES_DIR:-$build/trigger-sync-races}
rows=${ROWS:-100000}
writer_rounds=${WRITER_ROUNDS:-5}
kills=${KILLS:-20}
batch=${BATCH:-250}
session="Races"

if [ ! -f "$build/build.ninja" ]; then
  cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=${BUILD_TYPE:-RelWithDebInfo}
fi
cmake --build "$build" --target Tavrel Tavrel_Cons nr-session-admin nr-mssql-admin
bin=$(cd "$build/bin" && pwd)

rm -rf "$work"
mkdir -p "$work/run"
work=$(cd "$work" && pwd)
export XDG_CONFIG_HOME="$work/config" XDG_DATA_HOME="$work/data" XDG_RUNTIME_DIR="$work/run"
export NR_DATA_ROOT="$work/data/velmora"
chmod 700 "$work/run"
export LC_ALL=C.UTF-8

fail() {
  echo "trigger-sync races: $*" >&2
  exit 1
}
ms() { "$bin/nr-mssql-admin" sql localhost "$@"; }
count() { ms "$1" "$2" | sed -n 2p | tr -d ' \r'; }
snapshot() { ms "$1" "SELECT ID, Name, Num FROM [dbo].[Big] ORDER BY ID"; }
equal() { cmp -s <(snapshot Src) <(snapshot Dst); }
logs_empty() {
  [ "$(count Src "SELECT COUNT(*) FROM history_store")" = 0 ] &&
    [ "$(count Dst "SELECT COUNT(*) FROM history_store")" = 0 ]
}
run() {
  local code=0
  "$bin/Tavrel_Cons" "/Session:$session" > "$work/last-run.txt" 2>&1 || code=$?
  echo "$code"
}

echo "== $rows rows in MS SQL Server database Src, copied into Dst with trigger synchronization"
"$bin/nr-mssql-admin" create localhost Src
"$bin/nr-mssql-admin" create localhost Dst
{
  echo "CREATE TABLE [dbo].[Big] ([ID] int NOT NULL PRIMARY KEY, [Name] nvarchar(60) NULL, [Num] bigint NULL)"
  echo "GO"
  for ((first = 1; first <= rows; first += 1000)); do
    last=$((first + 999 < rows ? first + 999 : rows))
    sep="INSERT INTO [dbo].[Big] VALUES "
    for ((id = first; id <= last; id++)); do
      printf "%s(%d, N'C%d', %d)" "$sep" "$id" "$id" "$((id * 7919 - 4611686018427387904))"
      sep=", "
    done
    printf "\nGO\n"
  done
} > "$work/fill.sql"
"$bin/nr-mssql-admin" script localhost Src "$work/fill.sql" > /dev/null
"$bin/nr-session-admin" demo-mssql "$session" localhost Src localhost Dst --sync triggers
code=$(run)
[ "$code" = 0 ] || fail "the first run ended with $code: $(tail -5 "$work/last-run.txt")"
equal || fail "after the first run the destination differs from the source"

echo "== Writers: $writer_rounds runs with a writer on the source, each followed by a quiet run"
# Updates random rows of ids [from, from + batch), twenty a send, until the file $1 goes away;
# then writes the number of updates into $1.count.
writer() {
  local flag=$1 from=$2 round=$3 n=0 i
  while [ -e "$flag" ]; do
    for ((i = 0; i < 20; i++)); do
      n=$((n + 1))
      echo "UPDATE [dbo].[Big] SET [Name] = N'w$round.$n.$RANDOM', [Num] = [Num] + 1 WHERE ID = $((from + RANDOM % batch))"
    done > "$flag.sql"
    "$bin/nr-mssql-admin" script localhost Src "$flag.sql" > /dev/null || true
  done
  echo "$n" > "$flag.count"
}
for ((round = 1; round <= writer_rounds; round++)); do
  from=$((1 + (round - 1) * batch % rows))
  ms Src "UPDATE [dbo].[Big] SET [Name] = N'r$round ' + [Name] WHERE ID >= $from AND ID < $((from + batch))" > /dev/null
  touch "$work/writing"
  writer "$work/writing" "$from" "$round" &
  writer_pid=$!
  code=$(run)
  rm -f "$work/writing"
  wait "$writer_pid"
  [ "$code" = 0 ] || fail "round $round: the run with the writer ended with $code"
  left=$(count Src "SELECT COUNT(*) FROM history_store")
  code=$(run)
  [ "$code" = 0 ] || fail "round $round: the quiet run ended with $code"
  equal || fail "round $round: after the quiet run the destination differs from the source"
  logs_empty || fail "round $round: a change log is not empty after the quiet run"
  echo "round $round: $(cat "$work/writing.count") updates written while the run replayed $batch changed rows," \
    "$left records left for the quiet run; both runs ended with 0, the destination equals the source"
done

echo "== Kills: $kills runs killed while they replay key moves, each followed by one run"
# The program's process (the console program's child) once the source's change log holds
# fewer than $2 records, that is once the replay has removed some.
kill_during_replay() {
  local console=$1 recorded=$2 program left
  while kill -0 "$console" 2> /dev/null; do
    left=$(count Src "SELECT COUNT(*) FROM history_store" || echo "$recorded")
    if [ -n "$left" ] && [ "$left" -lt "$recorded" ] && [ "$left" -gt 0 ]; then
      program=$(pgrep -P "$console" | head -1 || true)
      if [ -n "$program" ]; then
        kill -KILL "$program"
        echo "killed with $left of $recorded records left"
        return 0
      fi
    fi
  done
  echo "not killed: the run ended first"
}
killed=0
done_kills=0
for ((k = 1; k <= kills; k++)); do
  from=$(((k - 1) * batch % rows + 1))
  # Moves the batch onto keys no row has had.
  ms Src "UPDATE [dbo].[Big] SET [ID] = [ID] + $((rows * k)) WHERE ID >= $from AND ID < $((from + batch))" > /dev/null
  recorded=$(count Src "SELECT COUNT(*) FROM history_store")
  "$bin/Tavrel_Cons" "/Session:$session" > "$work/killed-run.txt" 2>&1 &
  console=$!
  said=$(kill_during_replay "$console" "$recorded")
  wait "$console" || true
  case "$said" in killed*) killed=$((killed + 1)) ;; esac
  # Moves on the destination against records removed: the difference is records whose move was
  # carried out but which the kill left behind.
  moved=$(count Dst "SELECT COUNT(*) FROM [dbo].[Big] WHERE ID >= $((from + rows * k)) AND ID < $((from + rows * k + batch))")
  left=$(count Src "SELECT COUNT(*) FROM history_store")
  done_left=$((moved - (recorded - left)))
  [ "$done_left" -gt 0 ] && done_kills=$((done_kills + 1))
  said="$said, $done_left of them carried out already"
  code=$(run)
  [ "$code" = 0 ] || fail "kill $k ($said): the rerun ended with $code: $(grep -i error "$work/last-run.txt" | head -3)"
  logs_empty || fail "kill $k ($said): a change log is not empty after the rerun"
  equal || fail "kill $k ($said): after the rerun the destination differs from the source"
  echo "kill $k: $said; the rerun ended with 0, change logs empty, destination equals source"
done
[ "$kills" -eq 0 ] || [ "$killed" -gt 0 ] || fail "no run was killed during its replay"
echo "trigger-sync races: $writer_rounds writer rounds converged; $killed of $kills runs killed during the replay" \
  "($done_kills of them leaving records of moves carried out), every rerun converged"
