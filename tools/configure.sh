#!/bin/sh
# Configures a CMake build directory, and configures it again whenever the generator, the
# compiler ($CXX) or the flags differ from the ones it was last configured with:
#   configure.sh SOURCE BUILD GENERATOR [CMAKE ARGUMENTS...]
# What it was configured with is kept in BUILD/lnr-configure.stamp.  A change starts from a new
# cache, so that a flag left off the command line is gone from the build as well (CMake's cache
# would keep it); the objects stay, and only what the change touches is rebuilt.
set -e
src=$1
build=$2
generator=$3
shift 3
stamp=$build/lnr-configure.stamp
wanted=$(printf '%s\n' "generator: $generator" "compiler: ${CXX-}" "$@")
if [ -f "$build/CMakeCache.txt" ]; then
  if [ -f "$stamp" ] && [ "$(cat "$stamp")" = "$wanted" ]; then
    exit 0
  fi
  echo "$build was configured otherwise: configuring it again" >&2
  # The cache and the compiler checks go; CMakeFiles' objects are kept.
  rm -rf "$build/CMakeCache.txt" "$build"/CMakeFiles/[0-9]*.[0-9]*
fi
rm -f "$stamp"
echo "cmake -S $src -B $build -G \"$generator\" $*"
cmake -S "$src" -B "$build" -G "$generator" "$@"
printf '%s\n' "$wanted" >"$stamp"
