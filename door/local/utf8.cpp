/*
 * Assembles a code point across calls: the lead byte sets the bytes due and the smallest value
 * allowed, checked after the last one.
 */
#include "door/local/utf8.h"

namespace lnr {

int Utf8Decoder::Feed(uint8_t b, char32_t (&out)[2]) {
  int n = 0;
  if (need_ > 0) {
    if ((b & 0xC0) == 0x80) {
      cp_ = (cp_ << 6) | (b & 0x3F);
      if (--need_ > 0) return 0;
      const bool valid = cp_ >= min_ && cp_ <= 0x10FFFF && !(cp_ >= 0xD800 && cp_ <= 0xDFFF);
      out[0] = valid ? cp_ : kInvalid;
      return 1;
    }
    // Cleared here because an ASCII or stray byte below leaves need_ alone, and the next byte
    // would be taken for a continuation.
    need_ = 0;
    out[n++] = kBroken;
  }
  if (b < 0x80) {
    out[n++] = b;
  } else if ((b & 0xE0) == 0xC0) {
    cp_ = b & 0x1F, need_ = 1, min_ = 0x80;
  } else if ((b & 0xF0) == 0xE0) {
    cp_ = b & 0x0F, need_ = 2, min_ = 0x800;
  } else if ((b & 0xF8) == 0xF0) {
    cp_ = b & 0x07, need_ = 3, min_ = 0x10000;
  } else {
    out[n++] = kBroken;  // a continuation byte alone, or no UTF-8 byte at all
  }
  return n;
}

}  // namespace lnr
