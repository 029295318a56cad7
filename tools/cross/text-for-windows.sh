#!/bin/sh
# Text files for the Windows zip, with CR LF line ends (Notepad before Windows 10 shows a
# bare LF file as one line):
#   text-for-windows.sh man PAGE OUT     a manual page as plain text (groff, col -b)
#   text-for-windows.sh text FILE OUT    a text file as it is
set -e
kind=$1 in=$2 out=$3
case "$kind" in
  # -P-c: overstrike for bold and underline (no colour escapes), which col -b takes out.
  man) groff -man -Tutf8 -P-c "$in" | col -bx ;;
  text) cat "$in" ;;
  *) echo "usage: $0 man|text IN OUT" >&2; exit 2 ;;
esac | sed 's/\r$//; s/$/\r/' >"$out.tmp"
mv "$out.tmp" "$out"
