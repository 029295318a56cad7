#!/bin/sh
# Installs Debian packages the build or a test needs:  apt-install.sh PACKAGE...
# It installs as root only, or through sudo when LNR_ALLOW_SUDO=1 asks for that: a build never
# asks for a password by itself.  Otherwise it prints the command to run and fails, and the
# caller stops (the build) or skips (a test).
set -e
if [ "$(id -u)" -eq 0 ]; then
  SUDO=
elif [ "${LNR_ALLOW_SUDO-}" = 1 ]; then
  SUDO=sudo
else
  echo "missing: $* (Debian). Install with:" >&2
  echo "    sudo apt-get install -y --no-install-recommends $*" >&2
  echo "or run again with LNR_ALLOW_SUDO=1 to let the build run that through sudo." >&2
  exit 1
fi
if ! command -v apt-get >/dev/null 2>&1; then
  echo "missing: $* (Debian), and there is no apt-get here: install it with this system's packages." >&2
  exit 1
fi
# A package of another architecture (libsodium-dev:arm64, for a cross build) needs that
# architecture known to dpkg first.
native=$(dpkg --print-architecture 2>/dev/null || true)
for p in "$@"; do
  case "$p" in
    *:*) a=${p##*:}
         if [ -n "$native" ] && [ "$a" != "$native" ] && [ "$a" != all ] &&
            ! dpkg --print-foreign-architectures | grep -qx "$a"; then
           $SUDO dpkg --add-architecture "$a"
         fi ;;
  esac
done
# Other installs may hold the package lock for a moment (parallel test runs): wait for it.
$SUDO apt-get -o DPkg::Lock::Timeout=120 update
$SUDO apt-get -o DPkg::Lock::Timeout=120 install -y --no-install-recommends "$@"
