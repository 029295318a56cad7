/*
 * Turns monitor messages into framed bytes and back, and works out which screen cells a watcher
 * still lacks. Going out, Encode picks the layout for the message and Frame puts the type and
 * length before it. Coming in, bytes collect in a FrameReader, whose Next cuts off one whole frame
 * and hands its payload to DecodePayload. The fields carry no tags, so each encoder and its
 * decoder must name them in the same order and widths. EncodeScreenChange makes a change against
 * the screen last painted, and ApplyCells lays it over a console that holds that same screen.
 */
#include "door/monitor/protocol/monitor_protocol.h"

#include <algorithm>

namespace lnr::monitor {

namespace {

void PutU8(std::string& out, unsigned v) { out.push_back(static_cast<char>(v & 0xFF)); }
// Low byte first: 0x1234 goes out as 34 12, as Cursor::U16 reads it.
void PutU16(std::string& out, unsigned v) {
  PutU8(out, v);
  PutU8(out, v >> 8);
}
void PutU32(std::string& out, uint32_t v) {
  PutU16(out, v & 0xFFFF);
  PutU16(out, v >> 16);
}
// Longer text is cut without notice. The length is a single byte, so kMaxText may not go above
// 255.
void PutText(std::string& out, std::string_view text) {
  text = text.substr(0, kMaxText);
  PutU8(out, static_cast<unsigned>(text.size()));
  out.append(text);
}

// Reads a payload front to back; any read past its end marks it bad.
class Cursor {
 public:
  explicit Cursor(std::string_view bytes) : bytes_(bytes) {}
  // A read past the end gives 0 and sets bad_, which is never cleared, so a decoder can read all
  // its fields and ask Bad() once before it uses them.
  uint8_t U8() {
    if (at_ >= bytes_.size()) {
      bad_ = true;
      return 0;
    }
    return static_cast<uint8_t>(bytes_[at_++]);
  }
  uint16_t U16() {
    // The low byte is read in a statement of its own because the operands of | have no fixed order
    // of evaluation.
    uint16_t lo = U8();
    return static_cast<uint16_t>(lo | (U8() << 8));
  }
  uint32_t U32() {
    uint32_t lo = U16();
    return lo | (static_cast<uint32_t>(U16()) << 16);
  }
  std::string Bytes(size_t n) {
    // at_ never passes the size, so the subtraction cannot wrap. A short read moves to the end,
    // which makes Done() true as well: Done() alone does not show that a payload was sound.
    if (bytes_.size() - at_ < n) {
      bad_ = true;
      at_ = bytes_.size();
      return {};
    }
    std::string s(bytes_.substr(at_, n));
    at_ += n;
    return s;
  }
  std::string Text() {
    size_t n = U8();
    // PutText never writes such a length, so it is refused even when the bytes are there.
    if (n > kMaxText) bad_ = true;
    return Bytes(n);
  }
  bool Done() const { return at_ == bytes_.size(); }
  bool Bad() const { return bad_; }

 private:
  std::string_view bytes_;
  size_t at_ = 0;
  bool bad_ = false;
};

// The length has two bytes, so a payload must stay below 65536 bytes; FrameReader::Next takes none
// above kMaxPayload.
std::string Frame(FrameType type, const std::string& payload) {
  std::string out;
  PutU8(out, static_cast<unsigned>(type));
  PutU16(out, static_cast<unsigned>(payload.size()));
  return out + payload;
}

void PutCursor(std::string& out, const CursorState& c) {
  PutU8(out, c.row);
  PutU8(out, c.col);
  // Bit 0 is visibility and the shape sits above it: a visible cursor of shape 2 gives 5, which
  // DecodeCells splits into 1 and 2.
  PutU8(out, (c.visible ? 1u : 0u) | (static_cast<unsigned>(c.shape) << 1));
  PutU32(out, c.bells);
}

std::string CellsPayload(const Cells& cells) {
  std::string out;
  PutCursor(out, cells.cursor);
  for (const CellRun& run : cells.runs) {
    PutU8(out, run.row);
    PutU8(out, run.col);
    PutU8(out, static_cast<unsigned>(run.cells.size() / 2));
    out += run.cells;
  }
  return out;
}

struct Encoder {
  std::string operator()(const Hello& m) const {
    std::string p;
    PutU8(p, m.version);
    PutU8(p, static_cast<unsigned>(m.mode));
    return Frame(FrameType::Hello, p);
  }
  // Keys have no count of their own, as the frame's length gives it. Bytes past kMaxKeys are
  // dropped here, so a longer input has to be split by whoever sends it.
  std::string operator()(const Keys& m) const { return Frame(FrameType::Keys, m.bytes.substr(0, kMaxKeys)); }
  std::string operator()(const NodeInfo& m) const {
    std::string p;
    PutU8(p, m.version);
    PutU16(p, m.node);
    // A negative count travels as its 16-bit pattern: -1 goes as 0xFFFF, and the decoder's cast to
    // int16_t brings back -1.
    PutU16(p, static_cast<uint16_t>(m.minutesLeft));
    PutU8(p, m.sinceHour);
    PutU8(p, m.sinceMinute);
    PutU8(p, m.sinceSecond);
    PutU8(p, m.watchers);
    PutU8(p, m.keysTaken ? 1 : 0);
    PutU32(p, m.pid);
    PutText(p, m.caller);
    PutText(p, m.activity);
    return Frame(FrameType::Info, p);
  }
  std::string operator()(const Cells& m) const { return Frame(FrameType::Cells, CellsPayload(m)); }
  std::string operator()(const End& m) const {
    std::string p;
    PutText(p, m.reason);
    return Frame(FrameType::End, p);
  }
  std::string operator()(const Refused& m) const {
    std::string p;
    PutText(p, m.reason);
    return Frame(FrameType::Refused, p);
  }
  std::string operator()(const LaneInfo& m) const {
    std::string p;
    PutU16(p, m.node);
    PutU16(p, m.minutesInDoor);
    PutU8(p, m.watchers);
    PutText(p, m.name);
    PutText(p, m.activity);
    return Frame(FrameType::Lane, p);
  }
  std::string operator()(const Cheer& m) const {
    std::string p;
    PutText(p, m.from);
    PutText(p, m.text);
    return Frame(FrameType::Cheer, p);
  }
};

// One bad field refuses the whole frame, so a caller never gets part of a screen change.
std::optional<Message> DecodeCells(Cursor& in) {
  Cells cells;
  cells.cursor.row = in.U8();
  cells.cursor.col = in.U8();
  uint8_t flags = in.U8();
  cells.cursor.bells = in.U32();
  if (in.Bad()) return std::nullopt;
  if (cells.cursor.row < 1 || cells.cursor.row > kScreenRows || cells.cursor.col < 1 || cells.cursor.col > kScreenCols)
    return std::nullopt;
  // The shape is checked before the cast, so no value beyond Block gets into the enum.
  if ((flags >> 1) > static_cast<unsigned>(CursorShape::Block) || (flags & ~7u) != 0) return std::nullopt;
  cells.cursor.visible = flags & 1;
  cells.cursor.shape = static_cast<CursorShape>(flags >> 1);
  while (!in.Done()) {
    CellRun run;
    run.row = in.U8();
    run.col = in.U8();
    unsigned count = in.U8();
    // A run must have a cell and stay within its row: column 5 with count 3 covers columns 5 to 7,
    // hence the - 1.
    if (in.Bad() || run.row < 1 || run.row > kScreenRows || run.col < 1 || count < 1 ||
        run.col + count - 1 > static_cast<unsigned>(kScreenCols))
      return std::nullopt;
    run.cells = in.Bytes(count * 2);
    if (in.Bad()) return std::nullopt;
    cells.runs.push_back(std::move(run));
  }
  return cells;
}

}  // namespace

std::string Encode(const Message& message) { return std::visit(Encoder{}, message); }

// The position is clamped to the screen because DecodeCells refuses a cursor outside it, and one
// refused frame stops the reader at the other end for good.
CursorState CursorOf(const Console& con) {
  CursorState c;
  c.row = static_cast<uint8_t>(con.screen.cursorRow < 1             ? 1
                               : con.screen.cursorRow > kScreenRows ? kScreenRows
                                                                    : con.screen.cursorRow);
  c.col = static_cast<uint8_t>(con.screen.cursorCol < 1             ? 1
                               : con.screen.cursorCol > kScreenCols ? kScreenCols
                                                                    : con.screen.cursorCol);
  c.visible = con.screen.cursorVisible;
  c.shape = con.cursorShape;
  c.bells = con.bells;
  return c;
}

// With painted null every cell counts as changed, so each row goes as one run and a frame always
// results. Otherwise nullopt means there is nothing to send. Rows below lastRow are left out, but
// the cursor is sent as it stands.
std::optional<std::string> EncodeScreenChange(const Screen* painted, const CursorState& paintedCursor,
                                              const Console& wanted, int lastRow) {
  Cells cells;
  cells.cursor = CursorOf(wanted);
  const Screen& w = wanted.screen;
  for (int row = 1; row <= std::min(lastRow, kScreenRows); ++row) {
    int col = 1;
    while (col <= kScreenCols) {
      if (painted && painted->At(row, col) == w.At(row, col)) {
        ++col;
        continue;
      }
      // A run takes in a single unchanged cell between changes: two bytes are cheaper than a
      // new run's three.
      int end = col;
      // end is the last column of the run. If columns 5 and 7 differ and 6 does not, end goes from
      // 5 to 7: one run of 3 + 6 = 9 bytes, where two runs would take 10. Two unchanged cells in a
      // row end the run.
      while (end < kScreenCols) {
        bool nextDiffers = !painted || !(painted->At(row, end + 1) == w.At(row, end + 1));
        bool afterDiffers = end + 2 <= kScreenCols && (!painted || !(painted->At(row, end + 2) == w.At(row, end + 2)));
        if (nextDiffers)
          ++end;
        else if (afterDiffers)
          end += 2;
        else
          break;
      }
      CellRun run;
      run.row = static_cast<uint8_t>(row);
      run.col = static_cast<uint8_t>(col);
      for (int c = col; c <= end; ++c) {
        run.cells.push_back(static_cast<char>(w.At(row, c).glyph));
        run.cells.push_back(static_cast<char>(w.At(row, c).attr));
      }
      cells.runs.push_back(std::move(run));
      col = end + 1;
    }
  }
  // A cursor change alone still makes a frame, one without runs.
  if (painted && cells.runs.empty() && cells.cursor == paintedCursor) return std::nullopt;
  return Encode(cells);
}

// Cells outside the runs are left alone. The bounds are checked again here, so Cells that did not
// come through DecodeCells cannot write off the screen.
void ApplyCells(const Cells& cells, Console& con) {
  for (const CellRun& run : cells.runs) {
    for (size_t i = 0; i + 1 < run.cells.size(); i += 2) {
      int col = run.col + static_cast<int>(i / 2);
      if (col > kScreenCols || run.row < 1 || run.row > kScreenRows) break;
      con.screen.At(run.row, col) = Cell{static_cast<uint8_t>(run.cells[i]), static_cast<uint8_t>(run.cells[i + 1])};
    }
  }
  con.screen.cursorRow = cells.cursor.row;
  con.screen.cursorCol = cells.cursor.col;
  con.screen.cursorVisible = cells.cursor.visible;
  con.cursorShape = cells.cursor.shape;
  con.bells = cells.cursor.bells;
}

// An unknown type gives nullopt, and so do bytes left over after the last field. Versions are
// passed on unchecked.
std::optional<Message> DecodePayload(uint8_t type, std::string_view payload) {
  Cursor in(payload);
  switch (static_cast<FrameType>(type)) {
    case FrameType::Hello: {
      Hello h;
      h.version = in.U8();
      uint8_t mode = in.U8();
      // CallerWatch serves as the highest mode; one numbered above it is refused until this bound
      // moves.
      if (in.Bad() || !in.Done() || mode > static_cast<uint8_t>(HelloMode::CallerWatch)) return std::nullopt;
      h.mode = static_cast<HelloMode>(mode);
      return h;
    }
    case FrameType::Keys:
      if (payload.size() > kMaxKeys) return std::nullopt;
      return Keys{std::string(payload)};
    case FrameType::Info: {
      NodeInfo m;
      m.version = in.U8();
      m.node = in.U16();
      m.minutesLeft = static_cast<int16_t>(in.U16());
      m.sinceHour = in.U8();
      m.sinceMinute = in.U8();
      m.sinceSecond = in.U8();
      m.watchers = in.U8();
      uint8_t flags = in.U8();
      m.pid = in.U32();
      m.caller = in.Text();
      m.activity = in.Text();
      if (in.Bad() || !in.Done() || flags > 1 || m.sinceHour > 23 || m.sinceMinute > 59 || m.sinceSecond > 59)
        return std::nullopt;
      m.keysTaken = flags == 1;
      return m;
    }
    case FrameType::Cells: return DecodeCells(in);
    case FrameType::End:
    case FrameType::Refused: {
      std::string reason = in.Text();
      if (in.Bad() || !in.Done()) return std::nullopt;
      if (static_cast<FrameType>(type) == FrameType::End) return End{reason};
      return Refused{reason};
    }
    case FrameType::Lane: {
      LaneInfo m;
      m.node = in.U16();
      m.minutesInDoor = in.U16();
      m.watchers = in.U8();
      m.name = in.Text();
      m.activity = in.Text();
      if (in.Bad() || !in.Done()) return std::nullopt;
      return m;
    }
    case FrameType::Cheer: {
      Cheer m;
      m.from = in.Text();
      m.text = in.Text();
      if (in.Bad() || !in.Done()) return std::nullopt;
      return m;
    }
  }
  return std::nullopt;
}

void FrameReader::Feed(std::string_view bytes) {
  if (broken_) return;
  // Once all is consumed the buffer starts afresh, so at_ does not creep up while frames arrive
  // whole.
  if (at_ > 0 && at_ == buffer_.size()) {
    buffer_.clear();
    at_ = 0;
  }
  buffer_.append(bytes);
}

// Call until it gives nullopt, since one Feed may bring several frames. nullopt means either that
// more bytes are needed, with nothing consumed, or that the reader is broken.
std::optional<Message> FrameReader::Next() {
  if (broken_ || buffer_.size() - at_ < kFrameHeader) return std::nullopt;
  const auto* p = reinterpret_cast<const uint8_t*>(buffer_.data() + at_);
  size_t length = p[1] | (p[2] << 8);
  // Judged from the header alone, so an oversized frame is refused before its payload is gathered.
  if (length > kMaxPayload) {
    broken_ = true;
    return std::nullopt;
  }
  if (buffer_.size() - at_ < kFrameHeader + length) return std::nullopt;
  // The payload is a view into buffer_, so it must be decoded before the erase below.
  auto message = DecodePayload(p[0], std::string_view(buffer_).substr(at_ + kFrameHeader, length));
  at_ += kFrameHeader + length;
  // Erasing moves the bytes that remain, so it waits until enough consumed ones have piled up.
  if (at_ > 4 * kMaxPayload) {
    buffer_.erase(0, at_);
    at_ = 0;
  }
  // A payload that does not decode ends the stream: later Feed calls are ignored and Next gives
  // nothing more.
  if (!message) broken_ = true;
  return message;
}

}  // namespace lnr::monitor
