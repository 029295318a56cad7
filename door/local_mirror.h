// The door's view of the sysop's local console: what Door* output mirrors locally.
#pragma once

#include <string_view>

#include "door/local/screen.h"

namespace lnr {

Screen& MirrorScreen();
void MirrorPlain(std::string_view text);  // unchanged, as the PC's teletype output
void MirrorAnsi(std::string_view text);   // through the local ANSI interpreter
void MirrorNewLine();
void MirrorAdvance(int columns);          // display off: the cursor moves, nothing is drawn
void MirrorSetFore(int fore);             // 0-31, 16-31 blink
void MirrorSetBack(int back);
void MirrorSetStatusColours();
void MirrorClearScreen();
void MirrorClearEol();
void MirrorGotoXY(int col, int row);
void MirrorHideCursor();
void MirrorDisplayOffNotice();
void MirrorPresent();                     // repaint the sysop's terminal, if one is attached

}  // namespace lnr
