#!/bin/sh
# Renders every page, panel and dialog of the windowed program offscreen to PNG files for
# review, at 100% and 200% scale. Usage: scripts/screenshots.sh [folder] [build folder]
set -eu
here=$(cd "$(dirname "$0")/.." && pwd)
out=${1:-"$here/screenshots"}
build=${2:-"$here/build"}
cmake --build "$build" --target tavrel-screenshots
QT_QPA_PLATFORM=offscreen "$build/bin/tavrel-screenshots" "$out/100"
QT_QPA_PLATFORM=offscreen "$build/bin/tavrel-screenshots" "$out/200" 2
echo "Pictures written to $out"
