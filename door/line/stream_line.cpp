#include "door/line/stream_line.h"

#include <atomic>

namespace lnr {

namespace {
// Set from a signal handler, or from the thread Windows runs its console handler on.
std::atomic<bool> hangupSignal{false};
std::atomic<bool> stopSignal{false};
static_assert(std::atomic<bool>::is_always_lock_free);

// How long one flush waits for a line that will not take output before calling it gone.
constexpr int kWriteStallMs = 30000;
constexpr int kStoppingStallMs = 200;  // once the door is ending
constexpr size_t kInputHeld = 4096;    // keys read ahead of the game at most
}  // namespace

void NoteHangupSignal() { hangupSignal = true; }
bool HangupSignalled() { return hangupSignal; }
void ClearHangupSignal() { hangupSignal = false; }
void NoteStopSignal() { stopSignal = true; }
bool StopSignalled() { return stopSignal; }
void ClearStopSignal() { stopSignal = false; }

void StreamLine::PollInput() {
  if (hungUp_ || !io_) return;
  for (int reads = 0; reads < 16; ++reads) {  // bounded: a flood cannot stall the door
    if (input_.size() >= kInputHeld) {
      // Enough keys are waiting: a flood stays in the line, not here.  A hang-up still shows.
      if (io_->PeerGone()) HangUp();
      return;
    }
    char buf[512];
    const IoResult r = io_->Read(buf, sizeof buf);
    switch (r.status) {
      case IoStatus::Done:
        TakeInput(buf, r.bytes);
        if (r.bytes < sizeof buf) return;
        continue;  // more may be waiting
      case IoStatus::Interrupted: continue;
      case IoStatus::Again: return;
      case IoStatus::Gone: HangUp(); return;  // EOF, EIO and the rest: the caller is gone
    }
  }
}

void StreamLine::TakeInput(const char* data, size_t len) {
  for (size_t i = 0; i < len; ++i)
    if (!foldLineEnds_ || !fold_.Drops(static_cast<uint8_t>(data[i]))) input_.push_back(data[i]);
}

void StreamLine::Send(const char* data, size_t len) {
  if (hungUp_) return;
  QueueOutput(data, len);
}

bool StreamLine::ByteWaiting() {
  if (input_.empty()) PollInput();
  return !input_.empty();
}

int StreamLine::Receive() {
  if (input_.empty()) PollInput();
  if (input_.empty()) return -1;
  int b = static_cast<unsigned char>(input_.front());
  input_.pop_front();
  return b;
}

bool StreamLine::Carrier() {
  if (HangupSignalled()) hungUp_ = true;
  if (!hungUp_) PollInput();
  if (!hungUp_ && !ModemCarrier()) HangUp();
  return !hungUp_;
}

void StreamLine::Flush() {
  if (hungUp_) {
    pending_.clear();
    return;
  }
  size_t done = 0;
  while (done < pending_.size()) {
    if (!io_) break;  // closed: nowhere to write
    const IoResult r = io_->Write(pending_.data() + done, pending_.size() - done);
    if (r.status == IoStatus::Done) {
      done += r.bytes;
      continue;
    }
    if (r.status == IoStatus::Interrupted) continue;
    if (r.status == IoStatus::Again) {
      const IoStatus w = io_->WaitWritable(StopSignalled() ? kStoppingStallMs : kWriteStallMs);
      if (w == IoStatus::Done) continue;
      if (w == IoStatus::Interrupted && !StopSignalled() && !HangupSignalled()) continue;
    }
    HangUp();  // EPIPE, EIO, a line that no longer moves
    return;
  }
  if (done < pending_.size()) {
    HangUp();
    return;
  }
  pending_.clear();
}

void StreamLine::Drain() { Flush(); }

}  // namespace lnr
