#!/bin/sh
# Readies this machine to build for ARCH (arm64 or armhf) and to run the result under qemu-user:
#   tools/cross/setup-arm.sh ARCH
# Installs what is missing through tools/apt-install.sh (Debian's cross compiler, qemu-user-static,
# binfmt-support and the target's multiarch libraries; the architecture is added to dpkg first),
# mounts binfmt_misc when it is not mounted and enables the qemu handler, so that the programs
# the tests start run too.  As root, or through sudo with LNR_ALLOW_SUDO=1.
set -e
arch=$1
case "$arch" in
  arm64) triplet=aarch64-linux-gnu qemu=aarch64 ;;
  armhf) triplet=arm-linux-gnueabihf qemu=arm ;;
  *) echo "usage: $0 arm64|armhf" >&2; exit 2 ;;
esac
tools=$(dirname "$0")/..
missing=
command -v "$triplet-g++" >/dev/null 2>&1 || missing="$missing g++-$triplet"
command -v "qemu-$qemu-static" >/dev/null 2>&1 || missing="$missing qemu-user-static"
command -v update-binfmts >/dev/null 2>&1 || [ -x /usr/sbin/update-binfmts ] || missing="$missing binfmt-support"
command -v dpkg-architecture >/dev/null 2>&1 || missing="$missing dpkg-dev"
# The libraries the build links and the runtime the test programs load under qemu.
for p in libsodium-dev libgtest-dev libgmock-dev libstdc++6 libc6; do
  dpkg-query -W -f '${Status}\n' "$p:$arch" 2>/dev/null | grep -q '^install ok installed' || missing="$missing $p:$arch"
done
if [ -n "$missing" ]; then
  # shellcheck disable=SC2086
  "$tools/apt-install.sh" $missing
fi

if [ "$(id -u)" -eq 0 ]; then
  SUDO=
elif [ "${LNR_ALLOW_SUDO-}" = 1 ]; then
  SUDO=sudo
else
  SUDO=
fi
binfmt=/proc/sys/fs/binfmt_misc
if [ ! -e "$binfmt/register" ]; then
  if [ "$(id -u)" -ne 0 ] && [ -z "$SUDO" ]; then
    echo "binfmt_misc is not mounted: run  sudo mount -t binfmt_misc binfmt_misc $binfmt" >&2
    echo "or run again with LNR_ALLOW_SUDO=1." >&2
    exit 1
  fi
  $SUDO mount -t binfmt_misc binfmt_misc "$binfmt"
fi
if ! grep -qx enabled "$binfmt/qemu-$qemu" 2>/dev/null; then
  if [ "$(id -u)" -ne 0 ] && [ -z "$SUDO" ]; then
    echo "qemu-$qemu is not enabled in binfmt_misc: run  sudo update-binfmts --enable qemu-$qemu" >&2
    exit 1
  fi
  $SUDO update-binfmts --enable "qemu-$qemu"
fi
