// Finding out whether the caller's terminal speaks UTF-8: a character that is three bytes
// in UTF-8 and one cell wide is sent, then the cursor position is asked for.  A UTF-8
// terminal has moved the cursor one cell (two where it draws box lines wide), a CP437
// terminal three; no answer means CP437.
#pragma once

#include <string_view>

#include "door/door_config.h"
#include "door/line/line.h"

namespace lnr {

// The probe: an SGR first, since its ESC ends a sequence the RIP query may have left open in
// a terminal that does not know it (which would swallow the character); the same black as
// that query, so nothing shows.  Then the cursor to column 1, the character, and the cursor
// position request.
inline constexpr std::string_view kCharsetProbe = "\x1B[0;30m\r\xE2\x94\x80\x1B[6n";
// Erases what a CP437 terminal drew for the probe (plain bytes: every terminal understands them).
inline constexpr std::string_view kCharsetProbeErase = "\r   \r";
inline constexpr int kCharsetWindowMs = 1000;

// The verdict on the bytes received after the probe: a cursor position report ESC [ row ;
// column R (anywhere in them) in column 2 or 3 is UTF-8; any other column, or no report, CP437.
CallerCharset CharsetFromReply(std::string_view reply);

// Sends the probe on the line and waits at most windowMs for the report; the report's bytes
// are taken off the line, so they never reach the game as keys.  A lost carrier ends the
// session.
CallerCharset DetectCharset(Line& line, int windowMs = kCharsetWindowMs);

}  // namespace lnr
