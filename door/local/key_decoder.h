// Turns the bytes a terminal sends for keys (xterm, VT220 "ESC [ n ~", the Linux console's
// "ESC [ [ A", tmux, SS3 "ESC O P") into the PC key form: an ordinary byte, or 0 followed by a
// scan code.  Pure: it is fed bytes and the time they arrived; a lone ESC becomes 27 once no
// further byte has come for kEscTimeoutMs.  UTF-8 from the terminal maps back to CP437.
#pragma once

#include <cstdint>
#include <deque>
#include <string>

#include "door/local/utf8.h"

namespace lnr {

inline constexpr int kEscTimeoutMs = 40;

// PC scan codes.
enum ScanCode : uint8_t {
  kScanShiftTab = 15,
  // clang-format off
  kScanF1 = 59, kScanF2, kScanF3, kScanF4, kScanF5, kScanF6, kScanF7, kScanF8, kScanF9, kScanF10,
  kScanHome = 71, kScanUp = 72, kScanPgUp = 73, kScanLeft = 75, kScanRight = 77,
  kScanEnd = 79, kScanDown = 80, kScanPgDn = 81, kScanIns = 82, kScanDel = 83,
  kScanF11 = 133, kScanF12 = 134,
  // clang-format on
};

class KeyDecoder {
 public:
  explicit KeyDecoder(bool utf8 = true) : utf8_(utf8) {}

  void Feed(uint8_t byte, int64_t nowMs);
  void Feed(const std::string& bytes, int64_t nowMs);
  // Time has passed: an ESC or a sequence left unfinished since kEscTimeoutMs becomes keys.
  void Tick(int64_t nowMs);
  // When Tick would next change something (-1: nothing pending).
  int64_t Deadline() const;

  bool KeyWaiting() const { return !out_.empty(); }
  int ReadKey();  // next byte of the PC key form, -1 when none

 private:
  void Emit(int b) { out_.push_back(b); }
  void EmitScan(uint8_t scan) {
    out_.push_back(0);
    out_.push_back(scan);
  }
  void FinishSequence();
  void GiveUpSequence();
  void FeedText(uint8_t byte);

  bool utf8_;
  std::string seq_;  // an escape sequence being collected, starting with ESC
  int64_t seqStart_ = 0;
  Utf8Decoder utf8Decoder_;  // a character being collected
  std::deque<int> out_;
};

}  // namespace lnr
