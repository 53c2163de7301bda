#!/bin/sh
# Fails when a source file includes from a layer it must not reach (tests and benchmarks may
# reach anything):
#  - core/, app/, console/ and engines/ include nothing from standins/, except that the
#    MS SQL Server engine includes the server's client interface, standins/mssql/api/;
#  - platform/ includes nothing above it;
#  - standins/ includes nothing from engines/, core/, app/ or console/.
# Usage: check-layers.sh [source folder]
cd "${1:-$(dirname "$0")/..}" || exit 2

# Prints the includes of the given folders' sources outside tests and benchmarks.
includes() {
  find "$@" \( -name tests -o -name bench \) -prune -o \( -name '*.h' -o -name '*.cpp' -o -name '*.c' \) -print |
    xargs grep -Hn '^[[:space:]]*#[[:space:]]*include[[:space:]]*"' 2>/dev/null
}

bad=$(
  includes core app console engines | grep '"standins/' | grep -v '^engines/mssql/[^:]*:[0-9]*:#include "standins/mssql/api/'
  includes platform | grep -v '#include "platform/'
  includes standins | grep -E '"(engines|core|app|console)/'
)
if [ -n "$bad" ]; then
  echo "Includes that reach a layer they must not:"
  echo "$bad"
  exit 1
fi
echo "Layers kept."
