// A caller whose terminal speaks UTF-8: the screens still send CP437 bytes, and this line
// turns them into UTF-8 on the way out and the caller's UTF-8 keys back into CP437 bytes on
// the way in.  It wraps the transport, so the screens never know.
#pragma once

#include <cstdint>
#include <deque>
#include <memory>
#include <string>
#include <string_view>

#include "door/line/line.h"
#include "door/local/utf8.h"

namespace lnr {

// CP437 bytes as UTF-8.  Bytes below 128 pass unchanged: they are ASCII text and the control
// bytes of the ANSI sequences (CR, LF, ESC, BEL, BS), not the PC's little pictures.
std::string Cp437TextToUtf8(std::string_view text);

// Reads UTF-8 a byte at a time and gives the CP437 byte of each complete character: ASCII as
// itself, a character the code page has as its byte, any other character or a broken
// sequence as ".".
class Utf8KeyDecoder {
 public:
  // Appends what the byte completes (nothing while a sequence is under way) to out.
  void Feed(uint8_t byte, std::string& out);
  bool Pending() const { return decoder_.Pending(); }

 private:
  Utf8Decoder decoder_;
};

class Utf8Line final : public Line {
 public:
  explicit Utf8Line(std::unique_ptr<Line> inner) : inner_(std::move(inner)) {}

  std::string Description() override { return inner_->Description(); }
  bool Open(int port) override { return inner_->Open(port); }
  void SetSpeed(int32_t bps) override { inner_->SetSpeed(bps); }
  void Send(const char* data, size_t len) override;
  bool ByteWaiting() override;
  int Receive() override;
  bool Carrier() override { return inner_->Carrier(); }
  void Drain() override { inner_->Drain(); }
  void Close() override { inner_->Close(); }
  void Flush() override { inner_->Flush(); }
  WaitHandle InputHandle() const override { return inner_->InputHandle(); }

  Line& Inner() { return *inner_; }

 private:
  std::unique_ptr<Line> inner_;
  Utf8KeyDecoder decoder_;
  std::string keys_;  // decoded, not yet received
};

}  // namespace lnr
