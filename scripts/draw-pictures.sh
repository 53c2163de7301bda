#!/bin/sh
# Redraws the program's pictures into resources/Tavrel/English/pictures (kept in the tree):
# the wizard's bands, backgrounds and buttons, and the customization page's small pictures.
# Usage: scripts/draw-pictures.sh [all|tree] (default all).
set -eu
here=$(cd "$(dirname "$0")/.." && pwd)
which=${1:-all}
tool=$(mktemp -d)
trap 'rm -rf "$tool"' EXIT
folder="$here/resources/Tavrel/English/pictures"
mkdir -p "$folder"
for program in draw-pictures draw-tree-icons; do
  [ "$which" = tree ] && [ "$program" = draw-pictures ] && continue
  c++ -std=c++20 -fPIC "$here/scripts/$program.cpp" -o "$tool/$program" $(pkg-config --cflags --libs Qt6Gui)
  QT_QPA_PLATFORM=offscreen "$tool/$program" "$folder"
done
