#!/bin/sh
# Installs a Debian package the project needs when what it provides is missing:
#   install-tool.sh COMMAND PACKAGE      (as root, or through sudo)
#   install-tool.sh /path/FILE PACKAGE   (a library's header, say: installed when FILE is missing)
# The build needs libssl-dev; `make docs-images` needs ansilove; `make demo-client` needs
# telnet; the league's end-to-end test needs binkd; the web page's tests (and CI) need chromium
# and tidy.
set -e
case "$1" in
  /*) [ -e "$1" ] && exit 0 ;;
  *) command -v "$1" >/dev/null 2>&1 && exit 0
     [ -x "/usr/sbin/$1" ] && exit 0 ;;
esac
SUDO=
[ "$(id -u)" -eq 0 ] || SUDO=sudo
# Other installs may hold the package lock for a moment (parallel test runs): wait for it.
$SUDO apt-get -o DPkg::Lock::Timeout=120 update
$SUDO apt-get -o DPkg::Lock::Timeout=120 install -y --no-install-recommends "$2"
