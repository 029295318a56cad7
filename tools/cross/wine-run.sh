#!/bin/sh
# Runs a Windows program under Wine, headless, in the Wine prefix PREFIX (made on first use):
#   wine-run.sh PREFIX PROGRAM [ARGUMENT...]
#   wine-run.sh PREFIX --start     starts the prefix's wineserver and Wine's own background
#                                  programs, detached from the caller's output
# The CMake toolchain files (mingw.cmake) make it the cross-compiling emulator, so ctest and the
# test discovery run every test program through it.  Without --start first, Wine's background
# programs start inside the first test and hold its output pipe open: ctest then waits some
# 2.5 s after every test.
set -e
prefix=$1
shift
export WINEPREFIX="$prefix"
export WINEDEBUG=-all
# No .NET or Gecko install dialogs when the prefix is made.
export WINEDLLOVERRIDES="mscoree,mshtml="
# Wine's C runtime reads TZ=Area/City as UTC: without TZ it takes the Windows time zone, which
# Wine sets from the host's.
unset TZ
# A console program needs no display; none is tried.
unset DISPLAY WAYLAND_DISPLAY
if [ "${1-}" = --start ]; then
  mkdir -p "$prefix"
  # Persistent while programs run and for a minute after the last one ends, then gone.
  wineserver -p60 >/dev/null 2>&1 </dev/null || true
  wine cmd /c exit >/dev/null 2>&1 </dev/null
  exit 0
fi
exec wine "$@"
