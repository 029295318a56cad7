/*
 * Translates both directions around the inner line. Output is converted whole on each send; input
 * goes byte by byte through the decoder into keys_, which Receive empties from the front.
 */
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
  char32_t got[2];
  const int n = decoder_.Feed(b, got);
  for (int k = 0; k < n; ++k) {
    const char32_t cp = got[k];
    if (cp < 0x80)
      out.push_back(static_cast<char>(cp));
    else
      out.push_back(Utf8Decoder::IsCharacter(cp) ? static_cast<char>(UnicodeToCp437(cp)) : '.');
  }
}

void Utf8Line::Send(const char* data, size_t len) {
  const std::string bytes = Cp437TextToUtf8(std::string_view(data, len));
  inner_->Send(bytes.data(), bytes.size());
}

bool Utf8Line::ByteWaiting() {
  // Stops at the first decoded key. A half-received character stays in the decoder, so bytes may
  // have been read and the answer still be false until the rest arrives.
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
