#!/bin/sh
# The telnet client `make demo-client` uses to call the demo board.  Installed from Debian's
# archive when missing (as root, or through sudo).
set -e
command -v telnet >/dev/null 2>&1 && exit 0
SUDO=
[ "$(id -u)" -eq 0 ] || SUDO=sudo
$SUDO apt-get update
$SUDO apt-get install -y --no-install-recommends telnet
