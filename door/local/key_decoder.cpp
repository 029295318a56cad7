#include "door/local/key_decoder.h"

#include <utility>

#include "door/local/cp437.h"

namespace lnr {

namespace {

constexpr size_t kMaxSequence = 16;

// "ESC [ n ~" (VT220, xterm, tmux, rxvt): n -> scan code.
constexpr std::pair<int, uint8_t> kTildeKeys[] = {
    {1, kScanHome}, {2, kScanIns}, {3, kScanDel}, {4, kScanEnd},  {5, kScanPgUp}, {6, kScanPgDn}, {7, kScanHome},
    {8, kScanEnd},  {11, kScanF1}, {12, kScanF2}, {13, kScanF3},  {14, kScanF4},  {15, kScanF5},  {17, kScanF6},
    {18, kScanF7},  {19, kScanF8}, {20, kScanF9}, {21, kScanF10}, {23, kScanF11}, {24, kScanF12},
};

// The final letter of "ESC [ ... x" and "ESC O x" -> scan code.
constexpr std::pair<char, uint8_t> kLetterKeys[] = {
    {'A', kScanUp}, {'B', kScanDown}, {'C', kScanRight}, {'D', kScanLeft}, {'H', kScanHome},     {'F', kScanEnd},
    {'P', kScanF1}, {'Q', kScanF2},   {'R', kScanF3},    {'S', kScanF4},   {'Z', kScanShiftTab},
};

// The Linux console's "ESC [ [ x".
constexpr std::pair<char, uint8_t> kLinuxFunctionKeys[] = {
    {'A', kScanF1}, {'B', kScanF2}, {'C', kScanF3}, {'D', kScanF4}, {'E', kScanF5},
};

template <typename Table, typename Key>
int Lookup(const Table& table, Key key) {
  for (const auto& [k, scan] : table)
    if (k == key) return scan;
  return -1;
}

bool IsFinal(char c) { return c >= 0x40 && c <= 0x7E; }

}  // namespace

void KeyDecoder::Feed(const std::string& bytes, int64_t nowMs) {
  for (char c : bytes) Feed(static_cast<uint8_t>(c), nowMs);
}

void KeyDecoder::Feed(uint8_t byte, int64_t nowMs) {
  Tick(nowMs);
  if (seq_.empty()) {
    if (byte == 27) {
      seq_.push_back(27);
      seqStart_ = nowMs;
    } else {
      FeedText(byte);
    }
    return;
  }
  if (byte == 27) {  // a second ESC: the first one was a key of its own
    GiveUpSequence();
    seq_.push_back(27);
    seqStart_ = nowMs;
    return;
  }
  seq_.push_back(static_cast<char>(byte));
  if (seq_.size() == 2) {
    if (byte != '[' && byte != 'O') {  // Alt+key, or ESC then a key
      seq_.pop_back();
      GiveUpSequence();
      FeedText(byte);
    }
    return;
  }
  char c = static_cast<char>(byte);
  if (seq_[1] == 'O') {  // SS3: optional modifier digits, then a letter
    if (IsFinal(c))
      FinishSequence();
    else if (!((c >= '0' && c <= '9') || c == ';'))
      GiveUpSequence();
  } else if (seq_.size() == 3 && c == '[') {
    // the Linux console's function keys: one more letter follows
  } else if (seq_.size() == 4 && seq_[2] == '[') {
    FinishSequence();
  } else if (IsFinal(c)) {
    FinishSequence();
  } else if (byte < 0x20 || byte > 0x7E) {
    GiveUpSequence();  // not a sequence after all: ESC and the bytes as typed
  }
  if (seq_.size() >= kMaxSequence) seq_.clear();  // nothing this long is a key: drop it
}

void KeyDecoder::FinishSequence() {
  std::string s = std::move(seq_);
  seq_.clear();
  char final = s.back();
  int scan = -1;
  if (s[1] == '[' && s.size() == 4 && s[2] == '[') {
    scan = Lookup(kLinuxFunctionKeys, final);
  } else if (final == '~') {
    int n = 0;
    for (size_t i = 2; i < s.size() && s[i] >= '0' && s[i] <= '9' && n < 1000; ++i) n = n * 10 + (s[i] - '0');
    scan = Lookup(kTildeKeys, n);
  } else {
    scan = Lookup(kLetterKeys, final);  // modifiers ("ESC [ 1 ; 5 A") are ignored
  }
  if (scan >= 0) EmitScan(static_cast<uint8_t>(scan));
  // Any other sequence (focus reports, mouse, unknown keys) is dropped.
}

void KeyDecoder::GiveUpSequence() {
  std::string s = std::move(seq_);
  seq_.clear();
  if (s.empty()) return;
  Emit(27);
  for (size_t i = 1; i < s.size(); ++i) FeedText(static_cast<uint8_t>(s[i]));
}

void KeyDecoder::FeedText(uint8_t byte) {
  // Ctrl-@ / Ctrl-Space send a bare NUL.  In the PC key form a 0 announces a scan code, so a
  // NUL let through would make the next key an extended one (D as F10, A as F7): drop it.
  if (byte == 0) {
    if (utf8Decoder_.Pending()) {
      utf8Decoder_.Reset();  // it still breaks a character being collected
      Emit('.');
    }
    return;
  }
  if (!utf8_) {
    Emit(byte == 0x7F ? 8 : byte);
    return;
  }
  char32_t got[2];
  const int n = utf8Decoder_.Feed(byte, got);
  for (int k = 0; k < n; ++k) {
    const char32_t cp = got[k];
    if (cp < 0x80)
      Emit(cp == 0x7F ? 8 : static_cast<int>(cp));  // the Backspace key of most terminals sends DEL
    else
      Emit(Utf8Decoder::IsCharacter(cp) ? UnicodeToCp437(cp) : '.');
  }
}

void KeyDecoder::Tick(int64_t nowMs) {
  if (!seq_.empty() && nowMs - seqStart_ >= kEscTimeoutMs) GiveUpSequence();
}

int64_t KeyDecoder::Deadline() const { return seq_.empty() ? -1 : seqStart_ + kEscTimeoutMs; }

int KeyDecoder::ReadKey() {
  if (out_.empty()) return -1;
  int k = out_.front();
  out_.pop_front();
  return k;
}

}  // namespace lnr
