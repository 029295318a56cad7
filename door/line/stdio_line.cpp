#include "door/line/stdio_line.h"

#include <string>

#include "door/line/serial_speed.h"

namespace lnr {

StdioLine::StdioLine(bool extended, int in, int out) : extended_(extended) {
  io_ = StdStreams(in, out);
  foldLineEnds_ = true;  // a board's relay passes the client's CR LF or CR NUL through
}

StdioLine::~StdioLine() { Close(); }

// The transport is always the standard handles' (a test may swap in its own).
StdStreamsIo* StdioLine::Streams() const { return dynamic_cast<StdStreamsIo*>(io_.get()); }

std::string StdioLine::Description() {
  std::string id = extended_ ? "Standard I/O line (left as the BBS set it)" : "Standard I/O line";
  if (StdStreamsIo* s = Streams()) {
    const std::string name = s->TerminalName();
    if (!name.empty()) id += " on " + name;
  }
  return id;
}

bool StdioLine::Open(int) {
  StdStreamsIo* s = Streams();
  if (!s) return true;
  s->UseNonBlockingOutput();
  if (!s->InputIsTerminal()) return true;  // a pipe or a socket: nothing to set up
  if (extended_) {
    s->DropTypeAhead();  // only the type-ahead is dropped; the BBS's output stays
    return true;
  }
  rawSet_ = s->MakeRaw();
  return true;
}

void StdioLine::SetSpeed(int32_t bps) {
  if (extended_ || !rawSet_ || !Streams()) return;
  Streams()->SetSpeed(NearestStandardSpeed(bps));
}

void StdioLine::Drain() {
  Flush();
  if (!HungUp() && Streams()) Streams()->Drain();
}

void StdioLine::Close() {
  StdStreamsIo* s = Streams();
  if (!s) return;
  if (s->HasOwnOutput()) Flush();  // before our own output handle goes
  s->Restore();                    // XFOSSIL: nothing else was changed, the BBS keeps the line as it was
  rawSet_ = false;
}

}  // namespace lnr
