// Finding out whether the caller's terminal speaks RIP: a query on the line and a short
// window for the reply.
#pragma once

#include <string_view>

namespace lnr {

// Sends the query and reads the reply; true when it begins with "RIP".  A local session
// reports no RIP without asking.  A lost carrier ends the session.
bool DetectRip();

// The reply's verdict, on the bytes received.
bool IsRipReply(std::string_view reply);

}  // namespace lnr
