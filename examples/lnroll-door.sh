#!/bin/bash
# Starts lnroll for one caller from a board's door entry.  Copy it into the game directory.
#   lnroll-door.sh NODE DROP [SOCKET]
# NODE    the node number; when the game directory holds LNROLL<NODE>.CTL (a node's own
#         settings, made with lnrcfg's node menu) the door reads that file (/M<NODE>)
# DROP    the drop file the board wrote, or the directory it is in
# SOCKET  a socket descriptor the board handed over (telnet), or tcp:PORT for a board that
#         waits for the door to connect to 127.0.0.1:PORT and speaks telnet itself
# The door is the lnroll beside this script, else the one on the PATH, else an installed one
# (/usr/local/bin, /usr/bin, /opt/lnroll/bin): boards often run doors with a short PATH.
set -e
node=$1
drop=$2
socket=$3
if [ -z "$node" ] || [ -z "$drop" ]; then
  echo "usage: $0 NODE DROP [SOCKET|tcp:PORT]" >&2
  exit 2
fi
[ -d "$drop" ] || drop=$(dirname -- "$drop")
# A relative path is the board's, from the directory it started us in.
full=$(cd -- "$drop" 2>/dev/null && pwd) && drop=$full
cd -- "$(dirname -- "$0")"

door=
for candidate in ./lnroll "$(command -v lnroll || true)" /usr/local/bin/lnroll /usr/bin/lnroll /opt/lnroll/bin/lnroll; do
  if [ -n "$candidate" ] && [ -f "$candidate" ] && [ -x "$candidate" ]; then
    door=$candidate
    break
  fi
done
if [ -z "$door" ]; then
  message="lnroll-door.sh: no lnroll in $(pwd), on the PATH, in /usr/local/bin, /usr/bin or /opt/lnroll/bin"
  logger -t lnroll -- "$message" 2>/dev/null || true
  [ -t 2 ] || echo "$message" >&2  # a terminal may be the caller's
  exit 127
fi

args=("/P$drop/" "/N$node")
# /M takes at most two characters, so nodes 1-99; the file's name in any letter case.
if [[ $node =~ ^[0-9]{1,2}$ ]]; then
  shopt -s nullglob nocaseglob
  own=([L]NROLL"$node".CTL)
  shopt -u nullglob nocaseglob
  if [ ${#own[@]} -gt 0 ]; then args+=("/M$node"); fi
fi

case "$socket" in
  "") exec "$door" "${args[@]}" ;;
  tcp:*)
    # The board's end carries plain bytes: the door leaves telnet to the board.
    exec 3<>"/dev/tcp/127.0.0.1/${socket#tcp:}"
    exec "$door" "${args[@]}" /S3 /T ;;
  *) exec "$door" "${args[@]}" "/S$socket" ;;
esac
