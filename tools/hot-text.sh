#!/bin/sh
# Writes tools/lnroll-hot-text.ld, the code a visit runs, which lnroll's link places together
# (CMakeLists.txt): door_bench plays visits under callgrind and lists the functions they ran.
# Run it after changes that add or rename much of what every visit runs; a stale list costs
# only resident pages, never behaviour.   tools/hot-text.sh [BUILD]
set -eu
cd "$(dirname "$0")/.."
build=${1:-build}
tools/install-tool.sh valgrind valgrind
cmake --build "$build" --target lnroll door_bench
"$build/bench/door_bench" --hot-text tools/lnroll-hot-text.ld
cmake --build "$build" --target lnroll
