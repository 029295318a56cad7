// Test back end: input is queued by the test, output is collected.
#pragma once

#include <deque>
#include <string>

#include "door/line/line.h"

namespace lnr {

// Stands in for a real line by keeping both directions in memory. Keys queued with Type come back
// through Receive, while sent bytes wait in pending until Flush moves them to output, where
// TakeOutput collects them.
class MemoryLine final : public Line {
 public:
  std::string Description() override { return "Memory line"; }
  bool Open(int) override { return true; }
  void SetSpeed(int32_t bps) override { speed = bps; }
  void Send(const char* data, size_t len) override { pending.append(data, len); }
  bool ByteWaiting() override { return !input.empty(); }
  int Receive() override {
    if (input.empty()) return -1;
    // The cast keeps byte 255 as 255; as a signed char it would read as -1, the mark for no input.
    int b = static_cast<unsigned char>(input.front());
    input.pop_front();
    return b;
  }
  bool Carrier() override { return carrier; }
  void Drain() override { Flush(); }
  void Close() override { closed = true; }
  void Flush() override {
    if (pending.empty()) return;
    output += pending;
    pending.clear();
    // Counts only flushes that moved bytes, since an empty one has returned above.
    ++flushes;
  }
  WaitHandle InputHandle() const override { return kNoWaitHandle; }

  void Type(const std::string& keys) { input.insert(input.end(), keys.begin(), keys.end()); }
  std::string TakeOutput() {
    Flush();
    std::string s;
    s.swap(output);
    return s;
  }

  std::deque<char> input;
  std::string pending;  // sent but not yet flushed
  std::string output;   // flushed to the "caller"
  int flushes = 0;
  int32_t speed = 0;
  bool carrier = true;
  bool closed = false;
};

}  // namespace lnr
