#!/usr/bin/env bash
# Runs every fuzz target of a LNR_FUZZ build for a set time, from its seed corpus, and tells
# per target the executions run and whether it found anything.  A find is left as
# <build>/artifacts/<target>/crash-* (or leak-, timeout-, oom-); keep it in
# tests/fuzz/regressions/<target>/ once the reader is fixed, so `make test` replays it.
#   tools/run_fuzz.sh BUILD_DIR SECONDS [JOBS] [TARGET...]
set -uo pipefail
build=$(cd "${1:?build directory}" && pwd)  # absolute: some targets change directory
seconds=${2:-60}
jobs=${3:-1}
shift $(( $# < 3 ? $# : 3 ))
src=$(cd "$(dirname "$0")/.." && pwd)

targets=("$@")
if [ ${#targets[@]} -eq 0 ]; then
  for bin in "$build"/fuzz/*_fuzz; do targets+=("$(basename "${bin%_fuzz}")"); done
fi

run_one() {
  local t=$1 bin="$build/fuzz/$1_fuzz"
  local work="$build/corpus/$t" art="$build/artifacts/$t/" log="$build/logs/$t.log"
  mkdir -p "$work" "$art" "$(dirname "$log")"
  # New inputs go to the build's own corpus; the checked-in seeds are only read.
  "$bin" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -max_len=65536 \
    -print_final_stats=1 -artifact_prefix="$art" "$work" "$src/tests/fuzz/corpus/$t" \
    >"$log" 2>&1
  local rc=$?
  local execs
  execs=$(grep -o 'stat::number_of_executed_units: *[0-9]*' "$log" | grep -o '[0-9]*$' | tail -1)
  local finds
  finds=$(find "$art" -type f | wc -l)
  printf '%-18s %12s execs  %s  rc=%d\n' "$t" "${execs:-?}" \
    "$([ "$finds" -eq 0 ] && echo 'no findings' || echo "$finds finding(s) in $art")" "$rc"
  [ "$rc" -eq 0 ] && [ "$finds" -eq 0 ]
}
export -f run_one
export build seconds src

printf '%s\n' "${targets[@]}" | xargs -P "$jobs" -I{} bash -c 'run_one {}'
