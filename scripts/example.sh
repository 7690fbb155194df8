#!/usr/bin/env bash
# Builds the program and reconstructs the example cloud.
source "$(dirname "$0")/common.sh"

build program
mesh=$root/build/knot.ply
"$root/build/program/varnholt" --in "$root/examples/knot.txt" --out "$mesh" --depth 7
echo "The program is $root/build/program/varnholt"
echo "The mesh ($(grep -a -m1 '^element face' "$mesh" | cut -d' ' -f3) triangles) is in $mesh"
