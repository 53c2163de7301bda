#!/bin/sh
# Redraws the program's pictures into resources/Tavrel/English/pictures (kept in the tree).
set -eu
here=$(cd "$(dirname "$0")/.." && pwd)
tool=$(mktemp -d)
trap 'rm -rf "$tool"' EXIT
c++ -std=c++20 -fPIC "$here/scripts/draw-pictures.cpp" -o "$tool/draw-pictures" $(pkg-config --cflags --libs Qt6Gui)
mkdir -p "$here/resources/Tavrel/English/pictures"
QT_QPA_PLATFORM=offscreen "$tool/draw-pictures" "$here/resources/Tavrel/English/pictures"
