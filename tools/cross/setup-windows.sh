#!/bin/sh
# Readies this machine to build for Windows and to run the result under Wine:
#   tools/cross/setup-windows.sh win64|win32
# Installs what is missing through tools/apt-install.sh: Debian's mingw-w64 cross compiler with
# the posix thread model (std::thread and std::mutex need it), Wine (wine64 for win64; wine32,
# an i386 package, for win32: dpkg is told of i386 first) and googletest's sources, which the
# Windows build compiles with the cross compiler.  As root, or through sudo with
# LNR_ALLOW_SUDO=1; otherwise it prints what to run and fails.
set -e
arch=$1
case "$arch" in
  win64) triplet=x86_64-w64-mingw32 gxx=g++-mingw-w64-x86-64-posix wine_pkg=wine64 loader=/usr/lib/wine/wine64 ;;
  win32) triplet=i686-w64-mingw32 gxx=g++-mingw-w64-i686-posix wine_pkg=wine32:i386 loader=/usr/lib/wine/wine ;;
  *) echo "usage: $0 win64|win32" >&2; exit 2 ;;
esac
tools=$(dirname "$0")/..
missing=
command -v "$triplet-g++-posix" >/dev/null 2>&1 || missing="$missing $gxx"
command -v wine >/dev/null 2>&1 || missing="$missing wine"
[ -x "$loader" ] || missing="$missing $wine_pkg"
[ -f /usr/src/googletest/CMakeLists.txt ] || missing="$missing googletest"
[ -z "$missing" ] && exit 0

case "$missing" in
  *:i386*)
    if ! dpkg --print-foreign-architectures | grep -qx i386; then
      if [ "$(id -u)" -eq 0 ]; then
        dpkg --add-architecture i386
      elif [ "${LNR_ALLOW_SUDO-}" = 1 ]; then
        sudo dpkg --add-architecture i386
      else
        echo "missing:$missing (Debian); wine32 is an i386 package. Install with:" >&2
        echo "    sudo dpkg --add-architecture i386" >&2
        echo "    sudo apt-get update && sudo apt-get install -y --no-install-recommends$missing" >&2
        echo "or run again with LNR_ALLOW_SUDO=1 to let the build run that through sudo." >&2
        exit 1
      fi
    fi ;;
esac
# shellcheck disable=SC2086
"$tools/apt-install.sh" $missing
