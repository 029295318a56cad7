// The sysop's keyboard.  Keys arrive in the PC form: an ordinary byte, or 0 followed by a
// scan code (F1-F10 are 59-68, Home 71, Up 72, PgUp 73, Left 75, Right 77, End 79, Down 80,
// PgDn 81, Ins 82, Del 83, Shift-Tab 15).
#pragma once

#include <deque>

#include "door/platform/wait.h"

namespace lnr {

class LocalKeyboard {
 public:
  virtual ~LocalKeyboard() = default;
  virtual bool KeyWaiting() = 0;
  virtual int ReadKey() = 0;                   // next byte of the PC key form, or -1 when none is waiting
  virtual WaitHandle InputHandle() const = 0;  // what to wait on for keys (kNoWaitHandle: none)
  virtual bool Gone() const { return false; }  // the keyboard's terminal hung up
};

// Test keyboard: the test queues the bytes.
class QueueKeyboard final : public LocalKeyboard {
 public:
  bool KeyWaiting() override { return !keys.empty(); }
  int ReadKey() override {
    if (keys.empty()) return -1;
    int k = keys.front();
    keys.pop_front();
    return k;
  }
  WaitHandle InputHandle() const override { return kNoWaitHandle; }
  std::deque<int> keys;
};

}  // namespace lnr
