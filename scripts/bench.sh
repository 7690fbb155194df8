#!/usr/bin/env bash
# Builds and runs the benchmark: all cases (a few minutes), or those that are named.
source "$(dirname "$0")/common.sh"

build release varnholt_bench >&2
"$root/build/release/bench/varnholt_bench" "$@"
