// The monitor's wire: what a door and `lnrmon` say to each other over the node's Unix socket.
// Pure: messages are encoded into bytes and decoded from bytes, nothing here touches a
// descriptor.  Every message is a frame: a type byte, a 16-bit little-endian payload length,
// then the payload.  A reader meeting a frame it cannot take (an unknown type, a length over
// kMaxPayload, a payload that does not parse) stops and reports the peer broken; the other
// side then closes the connection.  The layout is pinned in docs/ARCHITECTURE.md.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "door/local/console.h"

namespace lnr::monitor {

inline constexpr uint8_t kProtocolVersion = 1;
inline constexpr size_t kFrameHeader = 3;
inline constexpr size_t kMaxPayload = 8192;  // a whole screen of cells is 4075 bytes
inline constexpr size_t kMaxText = 80;       // names, activities and reasons are cut here
inline constexpr size_t kMaxKeys = 64;       // key bytes in one message

enum class FrameType : uint8_t {
  // monitor -> door
  Hello = 'H',  // the first message: version and what the monitor wants
  Keys = 'K',   // sysop keys in the PC form (a byte, or 0 and a scan code)
  // door -> monitor
  Info = 'I',     // the node: caller, minutes left, activity and since when
  Cells = 'C',    // the cells that changed since the watcher's last frame, and the cursor
  End = 'E',      // the visit has ended; why
  Refused = 'R',  // the door will not serve this monitor; why
  // a caller's door watching another node (the caller's channel)
  Cheer = 'T',  // watcher -> door: one line for the bowler
  Lane = 'L',   // door -> watcher: who bowls there and what they are doing
};

enum class HelloMode : uint8_t {
  List = 0,      // one Info, then the door closes
  Watch = 1,     // screen frames, keys taken
  ReadOnly = 2,  // screen frames, keys ignored
  // Another caller's door: rows 1-24 only, never a key; cheers are its only words.
  CallerList = 3,   // one Lane, then the door closes
  CallerWatch = 4,  // Lane, screen frames of rows 1-24, Lane again when it changes
};

// The modes of a caller's door, which the door serves as a caller, not as a sysop.
constexpr bool CallerMode(HelloMode mode) { return mode == HelloMode::CallerList || mode == HelloMode::CallerWatch; }

struct Hello {
  uint8_t version = kProtocolVersion;
  HelloMode mode = HelloMode::List;
  friend bool operator==(const Hello&, const Hello&) = default;
};

struct Keys {
  std::string bytes;
  friend bool operator==(const Keys&, const Keys&) = default;
};

struct NodeInfo {
  uint8_t version = kProtocolVersion;
  uint16_t node = 0;
  int16_t minutesLeft = 0;
  uint8_t sinceHour = 0, sinceMinute = 0, sinceSecond = 0;  // when the activity began
  uint8_t watchers = 0;
  bool keysTaken = false;  // this monitor's keys act on the node
  uint32_t pid = 0;
  std::string caller;
  std::string activity;
  friend bool operator==(const NodeInfo&, const NodeInfo&) = default;
};

// One frame of the screen: the runs of changed cells, with the cursor and the bell count.
struct CellRun {
  uint8_t row = 1, col = 1;  // 1-based; the run stays on its row
  std::string cells;         // glyph, attribute, glyph, attribute ...
  friend bool operator==(const CellRun&, const CellRun&) = default;
};
struct CursorState {
  uint8_t row = 1, col = 1;
  bool visible = true;
  CursorShape shape = CursorShape::Underline;
  uint32_t bells = 0;
  friend bool operator==(const CursorState&, const CursorState&) = default;
};
struct Cells {
  CursorState cursor;
  std::vector<CellRun> runs;
  friend bool operator==(const Cells&, const Cells&) = default;
};

struct End {
  std::string reason;
  friend bool operator==(const End&, const End&) = default;
};
struct Refused {
  std::string reason;
  friend bool operator==(const Refused&, const Refused&) = default;
};

// What a caller may know of a node: the name the bowler is shown by, never the real one.
struct LaneInfo {
  uint16_t node = 0;
  uint16_t minutesInDoor = 0;
  uint8_t watchers = 0;  // callers watching
  std::string name;      // the bowler's display name; empty while they log on
  std::string activity;  // as the sysop's list says it ("game, frame 3")
  friend bool operator==(const LaneInfo&, const LaneInfo&) = default;
};

struct Cheer {
  std::string from;  // the watcher's shown name
  std::string text;
  friend bool operator==(const Cheer&, const Cheer&) = default;
};

using Message = std::variant<Hello, Keys, NodeInfo, Cells, End, Refused, LaneInfo, Cheer>;

std::string Encode(const Message& message);

// The frame that brings `painted` to `wanted` (every cell when `painted` is null) with the
// console's cursor, of rows 1 to lastRow only; nullopt when nothing at all changed.
std::optional<std::string> EncodeScreenChange(const Screen* painted, const CursorState& paintedCursor,
                                              const Console& wanted, int lastRow = kScreenRows);
CursorState CursorOf(const Console& con);

// Applies a Cells frame to a console: the cells, the cursor and the bells.
void ApplyCells(const Cells& cells, Console& con);

// Collects bytes and hands out whole messages.
class FrameReader {
 public:
  void Feed(std::string_view bytes);
  // The next whole message; nullopt when none is complete yet or the stream is broken.
  std::optional<Message> Next();
  bool Broken() const { return broken_; }
  size_t Buffered() const { return buffer_.size() - at_; }

 private:
  std::string buffer_;
  size_t at_ = 0;
  bool broken_ = false;
};

// Decodes one payload of the given type (nullopt: malformed).
std::optional<Message> DecodePayload(uint8_t type, std::string_view payload);

}  // namespace lnr::monitor
