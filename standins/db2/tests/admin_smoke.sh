#!/bin/sh
# Creates, lists, fills, queries and drops a database with nr-db2-admin in a private root.
set -eu
admin="$1"
root=$(mktemp -d)
trap 'rm -rf "$root"' EXIT
"$admin" --root "$root" create DEMO
"$admin" --root "$root" list | grep -qx DEMO
cat > "$root/script.sql" <<'SQL'
CREATE TABLE "S"."T" ("ID" INTEGER NOT NULL,
  "NAME" VARCHAR(10) NULL);
INSERT INTO "S"."T" ("ID","NAME") VALUES (1,'one'),(2,'two');
SQL
"$admin" --root "$root" script DEMO S "$root/script.sql"
"$admin" --root "$root" sql DEMO S 'SELECT count(*) FROM "S"."T"' | grep -q '^2$'
if "$admin" --root "$root" sql DEMO S 'SELECT * FROM "S"."NOPE"' 2>"$root/err"; then exit 1; fi
grep -q 'SQL0204N' "$root/err"
"$admin" --root "$root" drop DEMO
if "$admin" --root "$root" sql DEMO S 'SELECT 1' 2>"$root/err"; then exit 1; fi
grep -q 'SQL1013N' "$root/err"
