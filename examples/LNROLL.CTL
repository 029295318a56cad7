; LNROLL.CTL - sample control file for a local demo.
; Keys are case-insensitive; ";" starts a comment.  lnrcfg writes this file for you.
SYSOPFIRST Demo
SYSOPLAST Sysop
BBSNAME The Pin Palace
; LOCAL asks the sysop for a name; DOORSYS reads DOOR.SYS (see examples/DOOR.SYS);
; DOOR32 reads DOOR32.SYS, the line it names included (see examples/DOOR32.SYS)
BBSTYPE LOCAL
; games per day for a new player, inactivity time-out in minutes
GAMES 5
IDLEOUT 5
STRAIGHT Y
; scorecard frame colours, player data in play, player data in the statistics view
COL1 11
COL2 15
COL3 0
COL4 4
; with a board that hands the caller over on stdin/stdout:
;FOSSIL
; the callers' character set: CP437 or UTF8; without the key the door asks each terminal
;CHARSET UTF8
; the node's log file (default LNROLL<node>.LOG here)
;LOGFILE LNROLL1.LOG
; the player's name from the drop file's alias field (DOOR32.SYS line 7, DOOR.SYS line 36)
; instead of its real-name field
;DROPALIAS Y
