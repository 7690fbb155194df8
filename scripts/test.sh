#!/usr/bin/env bash
# Builds and runs the tests.
# usage: test.sh [release | sanitize | i386 | lint]     (the default is release)
source "$(dirname "$0")/common.sh"

preset=${1:-release}
build "$preset"
if [[ $preset != lint ]]; then
  cd "$root"
  ctest --preset "$preset" -j "$(nproc)"
fi
