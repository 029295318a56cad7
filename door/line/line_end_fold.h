// A caller's Enter comes as CR, CR LF or CR NUL, as clients and terminals differ.  A LF or NUL
// right after a CR belongs to that key and is dropped, the rule the telnet layer applies; the
// lines without a telnet layer (stdin/stdout, a socket of plain bytes) apply it here.
#pragma once

#include <cstdint>

namespace lnr {

class LineEndFold {
 public:
  // True when b is the second half of a CR LF or CR NUL, so no key of its own.  State carries
  // across reads: a CR at the end of one read and its LF at the start of the next are one key.
  bool Drops(uint8_t b) {
    const bool drop = afterCr_ && (b == '\n' || b == 0);
    afterCr_ = b == '\r';
    return drop;
  }

 private:
  bool afterCr_ = false;
};

}  // namespace lnr
