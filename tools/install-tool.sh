#!/bin/sh
# Installs a Debian package the project's extra targets need when its command is missing:
#   install-tool.sh COMMAND PACKAGE      (as root, or through sudo)
# `make docs-images` needs ansilove; `make demo-client` needs telnet.
set -e
command -v "$1" >/dev/null 2>&1 && exit 0
SUDO=
[ "$(id -u)" -eq 0 ] || SUDO=sudo
$SUDO apt-get update
$SUDO apt-get install -y --no-install-recommends "$2"
