/*
 * Turns the door's settings into a working line in three steps: a kind is chosen, the matching
 * transport is built, and the transport is opened and given its speed. OpenCallerLine runs these
 * steps in order and returns the line together with its kind and the open result. The two text
 * functions turn that kind into words for the log or the local screen.
 */
#include "door/line/caller_line.h"

#include "door/line/serial_line.h"
#include "door/line/stdio_line.h"
#include "door/line/telnet_socket_line.h"
#include "door/platform/socket.h"
#include "door/platform/stop_requests.h"

namespace lnr {

LineKind ChooseLineKind(const DoorConfig& config) {
  if (config.socketHandle >= 0 && IsSocket(config.socketHandle)) return LineKind::TelnetSocket;
  if (config.serialHandle >= 0) return LineKind::SerialHandle;
  // Handle 5 that is not a socket, with no serial handle, ends here even when Fossil is off, and
  // before DigiBoard is looked at.
  if (config.Fossil || config.socketHandle >= 0)  // a handle that is no socket: stdin/stdout
    return config.ExtendedFossil ? LineKind::ExtendedFossil : LineKind::Fossil;
  if (config.DigiBoard) return LineKind::DigiBoard;
  return LineKind::Internal;
}

std::unique_ptr<Line> MakeLine(LineKind kind, const DoorConfig& config) {
  switch (kind) {
    case LineKind::TelnetSocket: return std::make_unique<TelnetSocketLine>(config.socketHandle, !config.telnetOff);
    case LineKind::Fossil: return std::make_unique<StdioLine>(false);
    case LineKind::ExtendedFossil: return std::make_unique<StdioLine>(true);
    case LineKind::DigiBoard: return std::make_unique<SerialLine>(SerialFamily::DigiBoard, config.serialDevice);
    case LineKind::SerialHandle:
      return std::make_unique<SerialLine>(SerialFamily::Standard, std::string(), config.serialHandle);
    case LineKind::Internal: break;
  }
  // Internal breaks out of the switch to here, so the caller gets a line object for every kind.
  return std::make_unique<SerialLine>(SerialFamily::Standard, config.serialDevice);
}

OpenedLine OpenCallerLine(const DoorConfig& config, const CallerInfo& caller) {
  IgnoreBrokenPipe();
  OpenedLine r;
  r.kind = ChooseLineKind(config);
  r.line = MakeLine(r.kind, config);
  // Taken before Open, so the text is there even when opening fails; for Internal it stays empty.
  if (r.kind != LineKind::Internal) r.ident = r.line->Description();
  r.opened = r.line->Open(config.ComPort);
  // A descriptor the BBS opened keeps the speed the BBS gave it unless the sysop locks one.
  const bool bbsSpeed = r.kind == LineKind::ExtendedFossil ||
                        (r.kind == LineKind::SerialHandle && config.LockedBaud == 0);
  // With LockedBaud 38400 and a caller at 2400 the line is set to 38400; with LockedBaud 0 it is
  // set to 2400.
  if (r.opened && !bbsSpeed) r.line->SetSpeed(config.LockedBaud != 0 ? config.LockedBaud : caller.Baud);
  return r;
}

std::vector<std::string> LineOpenFailureText(LineKind kind) {
  switch (kind) {
    case LineKind::Fossil:
    case LineKind::ExtendedFossil:
      return {"Fossil was not initialized properly! You should change to INTERNAL", "communications routines."};
    case LineKind::DigiBoard: return {"DigiDriver was not initialized properly!"};
    case LineKind::SerialHandle: return {"The serial handle in DOOR32.SYS is not an open serial line."};
    // A socket or the internal routines give no lines, so callers must accept an empty list.
    default: return {};
  }
}

std::string LineKindName(LineKind kind) {
  switch (kind) {
    case LineKind::TelnetSocket: return "socket";
    case LineKind::Fossil: return "stdin/stdout";
    case LineKind::ExtendedFossil: return "stdin/stdout (as the BBS set it)";
    case LineKind::DigiBoard: return "multiport serial";
    case LineKind::Internal: return "serial";
    case LineKind::SerialHandle: return "serial handle";
  }
  return "?";
}

}  // namespace lnr
