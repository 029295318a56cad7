// Finding out whether the caller's terminal speaks RIP: a query on the line and a short
// window for the reply.  The character-set probe can ride along in the same window.
#pragma once

#include <string_view>

#include "door/door_config.h"

namespace lnr {

// What the caller's terminal answered at start-up.
struct TerminalAnswers {
  bool rip = false;
  CallerCharset charset = CallerCharset::Unset;  // Unset: the character set was not asked
};

// Sends the RIP query and reads the reply; with askCharset the character-set probe follows
// the query at once and both replies are read in the one window, which ends as soon as the
// cursor position report is in (a silent terminal costs the RIP window alone).  With
// askPosition alone a bare position request follows the query, only so that a terminal that
// answers it ends the window at once.  A local session reports no RIP without asking.  A lost
// carrier ends the session.
TerminalAnswers DetectRipAndCharset(bool askCharset, bool askPosition = false);

// The RIP query alone.
bool DetectRip();

// The reply's verdict, on the bytes received.
bool IsRipReply(std::string_view reply);

}  // namespace lnr
