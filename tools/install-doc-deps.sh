#!/bin/sh
# The tools `make docs-images` needs: ansilove renders the captured screens as PNGs.
# Installed from Debian's archive when missing (as root, or through sudo).
set -e
command -v ansilove >/dev/null 2>&1 && exit 0
SUDO=
[ "$(id -u)" -eq 0 ] || SUDO=sudo
$SUDO apt-get update
$SUDO apt-get install -y --no-install-recommends ansilove
