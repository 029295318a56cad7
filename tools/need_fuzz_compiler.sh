#!/usr/bin/env bash
# `make fuzz` needs clang with libFuzzer and its sanitizer runtimes; installs them from
# Debian's packages (tools/apt-install.sh) when a tiny fuzz target does not build.
set -euo pipefail
probe() {
  command -v clang++ >/dev/null 2>&1 || return 1
  local out
  out=$(mktemp)
  printf 'extern "C" int LLVMFuzzerTestOneInput(const unsigned char*, unsigned long) { return 0; }\n' |
    clang++ -x c++ -fsanitize=fuzzer,address,undefined - -o "$out" >/dev/null 2>&1
  local rc=$?
  rm -f "$out"
  return $rc
}
probe && exit 0
echo "clang with libFuzzer is missing: installing clang and libclang-rt-14-dev" >&2
"$(dirname "$0")/apt-install.sh" clang libclang-rt-14-dev
probe
