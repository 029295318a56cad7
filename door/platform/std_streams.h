// The board's standard input and output as the caller's line (FOSSIL, XFOSSIL): pipes, a
// socket or a terminal.  The handles stay the board's: never closed, and their own settings
// come back when the line closes.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "door/platform/files.h"  // kStandardInput, kStandardOutput
#include "door/platform/line_io.h"

namespace lnr {

// A terminal that is this process's controlling one (a board running the door on a pty).
// False on Windows: a console is the sysop's window there, never the caller's line.
bool IsControllingTerminal(int handle);

// Text straight to the standard output (--help, --version), unbuffered.
void WriteStandardOutput(std::string_view text);

class StdStreamsIo : public LineIo {
 public:
  // Output that never blocks the door: on POSIX a pipe or terminal is opened again for the
  // door alone (O_NONBLOCK on the board's own would change it for the board too), a socket
  // takes a non-blocking send per call.
  virtual void UseNonBlockingOutput() = 0;
  virtual bool HasOwnOutput() const = 0;  // what UseNonBlockingOutput() opened is in use
  virtual bool InputIsTerminal() = 0;
  // The input terminal's device name; "" when it has none.
  virtual std::string TerminalName() = 0;
  // Raw mode on a terminal input while the door runs (type-ahead kept); false when there is
  // no terminal or it refused.
  virtual bool MakeRaw() = 0;
  // Drops the type-ahead of a terminal input (the board's output stays).
  virtual void DropTypeAhead() = 0;
  virtual void SetSpeed(int32_t standardBps) = 0;  // of a terminal in raw mode
  // Waits until the output a terminal took has left.
  virtual void Drain() = 0;
  // Puts back what MakeRaw() changed and lets go of the door's own output handle (written to
  // the board's own from then on).
  virtual void Restore() = 0;
};

std::unique_ptr<StdStreamsIo> StdStreams(int in, int out);

}  // namespace lnr
