#include "door/line/utf8_line.h"

#include "door/local/cp437.h"

namespace lnr {

std::string Cp437TextToUtf8(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (char c : text) {
    const auto b = static_cast<uint8_t>(c);
    if (b < 0x80)
      out.push_back(c);
    else
      AppendUtf8(out, Cp437ToUnicode(b));
  }
  return out;
}

void Utf8KeyDecoder::Feed(uint8_t b, std::string& out) {
  if (need_ > 0) {
    if ((b & 0xC0) == 0x80) {
      cp_ = (cp_ << 6) | (b & 0x3F);
      if (--need_ == 0) {
        const bool valid = cp_ >= min_ && cp_ <= 0x10FFFF && !(cp_ >= 0xD800 && cp_ <= 0xDFFF);
        out.push_back(valid ? static_cast<char>(UnicodeToCp437(cp_)) : '.');
      }
      return;
    }
    need_ = 0;
    out.push_back('.');  // the sequence broke off; this byte starts afresh
  }
  if (b < 0x80) {
    out.push_back(static_cast<char>(b));
  } else if ((b & 0xE0) == 0xC0) {
    cp_ = b & 0x1F, need_ = 1, min_ = 0x80;
  } else if ((b & 0xF0) == 0xE0) {
    cp_ = b & 0x0F, need_ = 2, min_ = 0x800;
  } else if ((b & 0xF8) == 0xF0) {
    cp_ = b & 0x07, need_ = 3, min_ = 0x10000;
  } else {
    out.push_back('.');  // a continuation byte alone, or no UTF-8 byte at all
  }
}

void Utf8Line::Send(const char* data, size_t len) {
  const std::string bytes = Cp437TextToUtf8(std::string_view(data, len));
  inner_->Send(bytes.data(), bytes.size());
}

bool Utf8Line::ByteWaiting() {
  while (keys_.empty() && inner_->ByteWaiting()) {
    int b = inner_->Receive();
    if (b < 0) break;
    decoder_.Feed(static_cast<uint8_t>(b), keys_);
  }
  return !keys_.empty();
}

int Utf8Line::Receive() {
  if (!ByteWaiting()) return -1;
  const int b = static_cast<unsigned char>(keys_.front());
  keys_.erase(0, 1);
  return b;
}

}  // namespace lnr
