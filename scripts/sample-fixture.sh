#!/usr/bin/env bash
# A database shaped like the public samples users bring (scripts/data/sample_fixture.sql: two
# tables with an index of the same name, an employee reporting to a higher key, a table without
# a key holding duplicate rows, pictures and texts of 3 MB, a table of 100,000 rows), stored as a
# session with nr-session-admin and run through the console program, three rounds:
#   1. into DB2 on one thread;
#   2. into a fresh DB2 database on 4 threads in chunks of 3,000 rows;
#   3. into another MS SQL Server database with trigger synchronization.
# Each round: the first run ends with 0 and the destination equals the source; the source is
# changed (rows inserted, updated and deleted, large values replaced, a row added to the keyless
# table and a duplicate taken away); the next run ends with 0 and the destination equals the
# source again; the run after that ends with 0 and writes nothing.
#
# Everything lives in its own folder ($SAMPLE_FIXTURE_DIR, default <build>/sample-fixture),
# started afresh on every call; the user's own settings and sessions are not touched.
set -euo pipefail
cd "$(dirname "$0")/.."
build=${BUILD_DIR:-build}
work=${SAMPLE_FIXTURE_DIR:-$build/sample-fixture}
fixture=$(pwd)/scripts/data/sample_fixture.sql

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
export LC_ALL=C.UTF-8
started=$SECONDS
summary=()

fail() {
  echo "sample fixture: $*" >&2
  exit 1
}

tables="Suppliers Customers Employees Orders ShippingLog Media Readings"

# --- Large values -------------------------------------------------------------------------
# Random bytes as the hex digits of a binary literal, and a text of as many characters made
# from them, with accented, CJK and non-BMP characters and quotes among ASCII.
hex_of() { head -c "$1" /dev/urandom | od -An -v -tx1 | tr -d ' \n' | tr a-f A-F; }
text_of() { hex_of "$(($1 / 2))" | sed "s/A/é/g; s/B/漢/g; s/C/ /g; s/D/''/g; s/E/😀/g"; }
big=3145728

# --- The source -------------------------------------------------------------------------------
ms() { "$bin/nr-mssql-admin" sql localhost "$@"; }
echo "== The source: the sample fixture in MS SQL Server database Sample"
"$bin/nr-mssql-admin" create localhost Sample
"$bin/nr-mssql-admin" script localhost Sample "$fixture"
{
  echo "UPDATE [dbo].[Media] SET [Picture] = 0x$(hex_of $big), [Story] = N'$(text_of $big)' WHERE [MediaID] = 1"
  echo "GO"
  echo "UPDATE [dbo].[Media] SET [Scan] = 0x$(hex_of $big), [Body] = N'$(text_of $big)' WHERE [MediaID] = 2"
} > "$work/media.sql"
"$bin/nr-mssql-admin" script localhost Sample "$work/media.sql"

# Changes of round $1 on the source: every kind of write on every kind of table. A chain of
# new employees, each reporting to the next one with a higher key, and an employee who stays
# moved under the first of them, so the destination must take rows whose reference arrives
# after them, one link after the other.
change_source() {
  local r=$1 a=$((5 + 3 * $1)) b=$((6 + 3 * $1)) c=$((7 + 3 * $1)) gone
  gone=$([ "$r" -eq 1 ] && echo CHOPS || echo "NEW$((r - 1))")
  cat > "$work/change$r.sql" <<EOF
INSERT INTO [dbo].[Customers] ([CustomerID], [CompanyName], [City], [PostalCode], [Balance]) VALUES (N'NEW$r', N'Neu $r Größe', N'Zürich', N'800$r', 0.0001)
UPDATE [dbo].[Customers] SET [CompanyName] = N'Alfreds Futterkiste $r', [Balance] = [Balance] + 1 WHERE [CustomerID] = N'ALFKI'
GO
INSERT INTO [dbo].[Employees] ([EmployeeID], [LastName], [Title], [ReportsTo]) VALUES ($a, N'King $r', N'Sales Representative', $b), ($b, N'Callahan $r', N'Inside Sales', $c), ($c, N'Dodsworth $r', N'Sales Manager', 2)
UPDATE [dbo].[Employees] SET [ReportsTo] = $a WHERE [EmployeeID] = 1
GO
INSERT INTO [dbo].[Suppliers] ([CompanyName], [City], [PostalCode]) VALUES (N'Supplier $r', N'Sydney', N'2042')
UPDATE [dbo].[Suppliers] SET [PostalCode] = N'EC1 $r' WHERE [SupplierID] = 1
GO
INSERT INTO [dbo].[Orders] ([OrderID], [CustomerID], [EmployeeID], [SupplierID], [Freight], [Shipped]) VALUES (2000$r, N'NEW$r', $a, 1, 0.01, 0)
UPDATE [dbo].[Orders] SET [Freight] = [Freight] + 1, [Shipped] = 1 - [Shipped] WHERE [OrderID] = 10250
DELETE FROM [dbo].[Orders] WHERE [CustomerID] = N'$gone'
DELETE FROM [dbo].[Customers] WHERE [CustomerID] = N'$gone'
GO
INSERT INTO [dbo].[ShippingLog] ([OrderID], [Note], [Weight]) VALUES (2000$r, N'Round $r', 0.001)
UPDATE [dbo].[ShippingLog] SET [Weight] = [Weight] + 1 WHERE [OrderID] = 10251
GO
DELETE FROM [dbo].[ShippingLog] WHERE [OrderID] = 10248
INSERT INTO [dbo].[ShippingLog] ([OrderID], [Note], [Weight]) VALUES $(
  for ((i = 1; i <= 3 - r; ++i)); do printf "(10248, N'Left the warehouse', 1.5), "; done
  echo "(10248, N'Round $r', 0)")
GO
UPDATE [dbo].[Media] SET [Picture] = 0x$(hex_of $big), [Title] = N'Round $r' WHERE [MediaID] = 1
GO
UPDATE [dbo].[Media] SET [Body] = N'$(text_of $big)', [Scan] = 0x WHERE [MediaID] = 2
GO
UPDATE [dbo].[Media] SET [Scan] = 0x$(hex_of 16), [Body] = N'' WHERE [MediaID] = 3
GO
UPDATE [dbo].[Readings] SET [Amount] = [Amount] + $r WHERE [ReadingID] % 997 = $r
DELETE FROM [dbo].[Readings] WHERE [ReadingID] BETWEEN $((r * 10000 + 1)) AND $((r * 10000 + 50))
INSERT INTO [dbo].[Readings] ([ReadingID], [Sensor], [Amount])
SELECT [ReadingID] + $((100000 + r * 100)), N'New sensor $r', [Amount] FROM [dbo].[Readings] WHERE [ReadingID] <= 100
GO
EOF
  "$bin/nr-mssql-admin" script localhost Sample "$work/change$r.sql"
}

# --- Reading both sides ------------------------------------------------------------------------
# A table's rows in one form whatever side they come from, one line each, sorted: a binary
# value as its hex digits, a decimal without trailing zeros, DB2's closing count left out.
normalise() {
  awk 'BEGIN { FS = OFS = "\t" }
       /^  [0-9]+ record\(s\) selected\.$/ { next }
       { for (i = 1; i <= NF; ++i) {
           f = $i
           if (f ~ /^x\047[0-9A-F]*\047$/) f = substr(f, 3, length(f) - 3)
           else if (f ~ /^-?[0-9]+\.[0-9]+$/) { sub(/0+$/, "", f); sub(/\.$/, "", f) }
           $i = f
         }
         print }' | sort
}
ms_select() {  # database table
  if [ "$2" = Media ]; then
    # hex() is the stand-in's own reading of a binary value as its digits.
    ms "$1" "SELECT [MediaID], [Title], CASE WHEN [Picture] IS NULL THEN NULL ELSE hex([Picture]) END AS [Picture],
             [Story], CASE WHEN [Scan] IS NULL THEN NULL ELSE hex([Scan]) END AS [Scan], [Body] FROM [dbo].[Media]"
  else
    ms "$1" "SELECT * FROM [dbo].[$2]"
  fi
}
db2_select() {  # database table
  "$bin/nr-db2-admin" sql "$1" APP "SELECT * FROM $(echo "$2" | tr a-z A-Z)"
}
dump() {  # kind database table
  if [ "$1" = db2 ]; then db2_select "$2" "$3"; else ms_select "$2" "$3"; fi | normalise
}
count() {  # kind database table
  if [ "$1" = db2 ]; then
    "$bin/nr-db2-admin" sql "$2" APP "SELECT COUNT(*) FROM $(echo "$3" | tr a-z A-Z)" | sed -n 2p | tr -d ' '
  else
    ms "$2" "SELECT COUNT(*) FROM [dbo].[$3]" | sed -n 2p | tr -d ' '
  fi
}
# The destination holds every row of the source, each with the same values.
compare() {  # kind database when
  local table rows total=0
  for table in $tables; do
    dump ms Sample "$table" > "$work/source.txt"
    dump "$1" "$2" "$table" > "$work/destination.txt"
    [ "$table" != Media ] || cp "$work/destination.txt" "$work/media.txt"
    if ! cmp -s "$work/source.txt" "$work/destination.txt"; then
      diff <(cut -c1-200 "$work/source.txt") <(cut -c1-200 "$work/destination.txt") | head -20 >&2
      fail "$3: table $table of $2 differs from the source"
    fi
    rows=$(count "$1" "$2" "$table")
    total=$((total + rows))
  done
  # The large values, by length and digest, as the destination holds them.
  local digests
  digests=$(grep -v '^MediaID' "$work/media.txt" | awk -F'\t' '{ for (i = 3; i <= 6; ++i) print $1 "." i "\t" $i }' |
    while IFS=$'\t' read -r at value; do
      [ ${#value} -gt 100000 ] && printf '%s:%s:%s ' "$at" "${#value}" "$(printf '%s' "$value" | sha256sum | cut -c1-12)"
    done; true)
  echo "== $3: $2 equals the source, $total rows; large values (row.column:characters:digest): $digests"
}

# --- Runs --------------------------------------------------------------------------------------
# Runs the session; the exit code must be 0. Prints what the run reported it wrote.
run() {  # session what
  local code t0=$SECONDS
  set +e
  "$bin/Tavrel_Cons" "/Session:$1" > "$work/console.txt" 2>&1
  code=$?
  set -e
  grep -v '^[0-9]*%$' "$work/console.txt" > "$work/$(echo "$1 $2" | tr ' ' _).log"
  if [ "$code" -ne 0 ]; then
    grep -E '^-- |rror' "$work/console.txt" | head -20 >&2
    fail "$1, $2: the run ended with $code"
  fi
  written=$({ grep -oE '(Inserted|Updated|Deleted): [1-9][0-9]*' "$work/console.txt" || true; } | awk '{ n += $2 } END { print n + 0 }')
  echo "== $1, $2: ended with 0 in $((SECONDS - t0)) s, reported $written rows written"
  summary+=("$1, $2: exit 0, $((SECONDS - t0)) s, $written rows written")
}
snapshot() {  # kind database
  local table
  for table in $tables; do dump "$1" "$2" "$table" | sha256sum; done
}
# A round: first run, change, run, run that writes nothing.
round() {  # session kind database r
  run "$1" "first run"
  compare "$2" "$3" "$1, first run"
  change_source "$4"
  run "$1" "after the changes"
  compare "$2" "$3" "$1, after the changes"
  local before
  before=$(snapshot "$2" "$3")
  run "$1" "nothing changed"
  [ "$written" -eq 0 ] || fail "$1: the run without changes reported $written rows written"
  [ "$before" = "$(snapshot "$2" "$3")" ] || fail "$1: the run without changes changed the destination"
  compare "$2" "$3" "$1, nothing changed"
  insert_later "$2" "$3" "$1"
}
# An application's row without a key, numbered by the destination's identity: it must not
# collide with a copied key.
insert_later() {  # kind database session
  if [ "$1" = db2 ]; then
    "$bin/nr-db2-admin" sql "$2" APP "INSERT INTO \"Suppliers\" (\"CompanyName\") VALUES ('Later')" > "$work/later.txt" 2>&1 ||
      { cat "$work/later.txt" >&2; fail "$3: a row without a key cannot be inserted into Suppliers of $2"; }
  else
    ms "$2" "INSERT INTO [dbo].[Suppliers] ([CompanyName]) VALUES (N'Later')" > "$work/later.txt" 2>&1 ||
      { cat "$work/later.txt" >&2; fail "$3: a row without a key cannot be inserted into Suppliers of $2"; }
  fi
  echo "== $3: a row without a key went into Suppliers of $2"
}

echo "== Round 1: into DB2 on one thread"
"$bin/nr-db2-admin" create SAMPLE > /dev/null
"$bin/nr-session-admin" demo "Sample to DB2" localhost Sample SAMPLE APP
round "Sample to DB2" db2 SAMPLE 1

echo "== Round 2: into a fresh DB2 database on 4 threads, chunks of 3000 rows"
"$bin/nr-db2-admin" create CHUNKS > /dev/null
"$bin/nr-session-admin" demo "Sample in chunks" localhost Sample CHUNKS APP --threads 4 --chunk-size 3000
round "Sample in chunks" db2 CHUNKS 2
grep -q "Threads: 4. Chunk size:" "$work/Sample_in_chunks_first_run.log" || fail "the chunked session did not copy in chunks"

echo "== Round 3: into MS SQL Server database SampleCopy with trigger synchronization"
"$bin/nr-session-admin" demo-mssql "Sample by triggers" localhost Sample localhost SampleCopy --sync triggers
round "Sample by triggers" ms SampleCopy 3

echo "sample fixture: every round passed in $((SECONDS - started)) s"
printf '  %s\n' "${summary[@]}"
