#!/bin/bash
# Starts lnroll for one caller from a board's door entry.  Copy it into the game directory.
#   lnroll-door.sh NODE DROP [SOCKET]
# NODE    the node number
# DROP    the drop file the board wrote, or the directory it is in
# SOCKET  a socket descriptor the board handed over (telnet), or tcp:PORT for a board that
#         waits for the door to connect to 127.0.0.1:PORT and speaks telnet itself
set -e
node=$1
drop=$2
socket=$3
if [ -z "$node" ] || [ -z "$drop" ]; then
  echo "usage: $0 NODE DROP [SOCKET|tcp:PORT]" >&2
  exit 2
fi
[ -d "$drop" ] || drop=$(dirname -- "$drop")
cd -- "$(dirname -- "$0")"
door=./lnroll
[ -x "$door" ] || door=lnroll
case "$socket" in
  "") exec "$door" "/P$drop/" "/N$node" ;;
  tcp:*)
    # The board's end carries plain bytes: the door leaves telnet to the board.
    exec 3<>"/dev/tcp/127.0.0.1/${socket#tcp:}"
    exec "$door" "/P$drop/" "/N$node" /S3 /T ;;
  *) exec "$door" "/P$drop/" "/N$node" "/S$socket" ;;
esac
