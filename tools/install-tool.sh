#!/bin/sh
# Installs a Debian package the project needs when what it provides is missing:
#   install-tool.sh COMMAND PACKAGE      (a program: installed when COMMAND is not found)
#   install-tool.sh /path/FILE PACKAGE   (a library's header, say: installed when FILE is missing)
# As root, or through sudo with LNR_ALLOW_SUDO=1; otherwise it prints the apt-get command and
# fails (tools/apt-install.sh).  The build needs libsodium-dev; `make docs-images` needs ansilove;
# `make demo-client` needs telnet; the league's end-to-end test needs binkd; the web page's tests
# (and CI) need chromium and tidy.
set -e
case "$1" in
  /*) [ -e "$1" ] && exit 0 ;;
  *) command -v "$1" >/dev/null 2>&1 && exit 0
     [ -x "/usr/sbin/$1" ] && exit 0 ;;
esac
exec "$(dirname "$0")/apt-install.sh" "$2"
