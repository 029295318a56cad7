; LNROLL.CTL - sample control file for a local demo.
; Keys are case-insensitive; ";" starts a comment.  lnrcfg writes this file for you.
SYSOPFIRST Demo
SYSOPLAST Sysop
BBSNAME The Pin Palace
; LOCAL asks the sysop for a name; DOORSYS reads DOOR.SYS (see examples/DOOR.SYS)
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
