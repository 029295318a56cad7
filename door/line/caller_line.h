// Choosing and opening the caller's line from the run's settings: a socket handed over by the
// BBS, the BBS's stdin/stdout (FOSSIL, XFOSSIL), or a serial device (DIGI, internal).
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "door/door_config.h"
#include "door/line/line.h"

namespace lnr {

enum class LineKind : uint8_t { TelnetSocket, Fossil, ExtendedFossil, DigiBoard, Internal, SerialHandle };

// A socket handle that is an open socket wins; then a serial descriptor handed over, then
// FOSSIL (XFOSSIL when extended), then DIGI, else the internal serial routines.
LineKind ChooseLineKind(const DoorConfig& config);
std::unique_ptr<Line> MakeLine(LineKind kind, const DoorConfig& config);

struct OpenedLine {
  std::unique_ptr<Line> line;  // kept even when opening failed (nothing to close then)
  LineKind kind = LineKind::Internal;
  std::string ident;  // the identification text for the start-up line (FOSSIL and DIGI)
  bool opened = false;
};

// Selects, opens and sets the speed (the locked speed, else the caller's), as start-up does.
// Ignores SIGPIPE so a write to a hung-up line reports EPIPE instead of killing the door.
OpenedLine OpenCallerLine(const DoorConfig& config, const CallerInfo& caller);

// What the start-up log calls the line.
std::string LineKindName(LineKind kind);

// The lines start-up shows on the local screen when the port did not open.
std::vector<std::string> LineOpenFailureText(LineKind kind);

}  // namespace lnr
