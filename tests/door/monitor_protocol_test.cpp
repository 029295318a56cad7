// The monitor's wire: every message survives the trip in any split, the layout is pinned by
// golden bytes, malformed frames break the reader, and a screen change carries exactly the
// cells that differ.
#include <gtest/gtest.h>

#include <random>

#include "door/monitor/protocol/monitor_protocol.h"

namespace lnr::monitor {
namespace {

// Checks the monitor's wire format from both ends: Encode turns messages into framed bytes, and
// FrameReader turns bytes back into messages. One set of samples goes through the reader in pieces
// of several sizes, fixed byte strings pin the layout, and damaged frames must leave the reader
// broken. The screen tests then compare two consoles with EncodeScreenChange, decode the frame
// through the same reader, and apply it to the older console, which must end up equal to the newer
// one.
std::vector<Message> SampleMessages() {
  NodeInfo info;
  info.node = 3;
  // Negative on purpose, so a field read back as unsigned would fail the comparison.
  info.minutesLeft = -2;
  info.sinceHour = 23;
  info.sinceMinute = 59;
  info.sinceSecond = 1;
  info.watchers = 2;
  info.keysTaken = true;
  info.pid = 0x12345678;
  info.caller = "ZED LANE";
  info.activity = "game, frame 7";
  Cells cells;
  // The 70000 does not fit in 16 bits, so it shows that this field keeps its full four bytes.
  cells.cursor = {25, 80, false, CursorShape::Block, 70000};
  cells.runs.push_back({1, 1, std::string("A\x07", 2)});
  // Four bytes are two cells, glyph then attribute, so this run fills columns 79 and 80 and ends
  // exactly at the screen's last cell.
  cells.runs.push_back({25, 79, std::string("\xB3\x70\xDB\x8F", 4)});
  return {Hello{kProtocolVersion, HelloMode::ReadOnly},
          Keys{std::string("a\0;", 3)},
          info,
          cells,
          End{"the sysop ejected the caller"},
          Refused{"busy"},
          Hello{kProtocolVersion, HelloMode::CallerWatch},
          LaneInfo{7, 125, 3, "Zed", "game, frame 4"},
          Cheer{"Al", "Go Zed!"}};
}

TEST(MonitorProtocol, EveryMessageSurvivesAnySplit) {
  std::string stream;
  for (const Message& m : SampleMessages()) stream += Encode(m);
  for (size_t piece : {size_t{1}, size_t{2}, size_t{5}, stream.size()}) {
    FrameReader reader;
    std::vector<Message> got;
    // A piece may end inside a header or hold several frames, so Next is drained after each Feed.
    // The last piece may be short; substr clamps it.
    for (size_t at = 0; at < stream.size(); at += piece) {
      reader.Feed(std::string_view(stream).substr(at, piece));
      while (auto m = reader.Next()) got.push_back(*m);
    }
    EXPECT_FALSE(reader.Broken()) << "pieces of " << piece;
    EXPECT_EQ(got, SampleMessages()) << "pieces of " << piece;
  }
}

TEST(MonitorProtocol, GoldenBytes) {
  // A frame is a type letter, a two-byte payload length with the low byte first, then the payload.
  // The explicit 5 keeps the zero byte, where a plain literal would end.
  EXPECT_EQ(Encode(Hello{1, HelloMode::Watch}), std::string("H\x02\x00\x01\x01", 5));
  EXPECT_EQ(Encode(Keys{std::string("\0D", 2)}), std::string("K\x02\x00\x00\x44", 5));
  Cells cells;
  cells.cursor = {2, 3, true, CursorShape::Underline, 1};
  cells.runs.push_back({4, 5, std::string("x\x1f", 2)});
  // The length 0x0c is 12: seven cursor bytes (row, column, one byte for visibility and shape
  // together, four for the last number), three for the run's row, column and cell count, and two
  // for its single cell.
  EXPECT_EQ(Encode(cells), std::string("C\x0c\x00"
                                       "\x02\x03\x03\x01\x00\x00\x00"
                                       "\x04\x05\x01x\x1f",
                                       15));
  EXPECT_EQ(Encode(End{"ok"}), std::string("E\x03\x00\x02ok", 6));
  EXPECT_EQ(Encode(Hello{1, HelloMode::CallerList}), std::string("H\x02\x00\x01\x03", 5));
  // 300 travels as 2c 01, low byte first. The literal is split before "Al" because a hex escape
  // would take the A as another digit.
  EXPECT_EQ(Encode(LaneInfo{2, 300, 1, "Al", "x"}), std::string("L\x0a\x00\x02\x00\x2c\x01\x01\x02"
                                                                "Al\x01x",
                                                                13));
  EXPECT_EQ(Encode(Cheer{"Al", "Go"}), std::string("T\x06\x00\x02"
                                                   "Al\x02"
                                                   "Go",
                                                   9));
}

TEST(MonitorProtocol, MalformedFramesBreakTheReader) {
  struct Case {
    const char* name;
    std::string bytes;
  };
  // Each length matches the bytes supplied unless the length itself is under test, so the named
  // defect is what breaks the reader. The over-limit case feeds only a header announcing 0x2101,
  // or 8449 bytes: it must fail there, not wait for the payload. In the column case, two cells
  // starting at 0x50, column 80, would reach 81.
  const Case cases[] = {
      {"unknown type", std::string("Z\x00\x00", 3)},
      {"payload over the limit", std::string("K\x01\x21", 3)},
      {"hello with a mode past a caller's watch", std::string("H\x02\x00\x01\x05", 5)},
      {"lane: name longer than its payload", std::string("L\x07\x00\x01\x00\x00\x00\x00\x09x", 10)},
      {"lane: a byte too many", std::string("L\x08\x00\x01\x00\x00\x00\x00\x00\x00\x00", 11)},
      {"cheer: text over 80", std::string("T\x53\x00\x00\x51", 5) + std::string(81, 'a')},
      {"hello with a byte too many", std::string("H\x03\x00\x01\x01\x00", 6)},
      {"keys over 64 bytes", std::string("K\x41\x00", 3) + std::string(65, 'a')},
      {"cells: cursor row 26", std::string("C\x07\x00\x1a\x01\x01\x00\x00\x00\x00", 10)},
      {"cells: run past column 80", std::string("C\x0e\x00\x01\x01\x01\x00\x00\x00\x00\x01\x50\x02xxyy", 17)},
      {"cells: run of no cells", std::string("C\x0a\x00\x01\x01\x01\x00\x00\x00\x00\x01\x01\x00", 13)},
      {"cells: run cut short", std::string("C\x0c\x00\x01\x01\x01\x00\x00\x00\x00\x01\x01\x03xx", 15)},
      {"cells: unknown cursor shape", std::string("C\x07\x00\x01\x01\x07\x00\x00\x00\x00", 10)},
      {"end: text longer than its payload", std::string("E\x02\x00\x05o", 5)},
      {"info: hour 24", std::string("I\x10\x00\x01\x01\x00\x00\x00\x18\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00", 19)},
  };
  for (const Case& c : cases) {
    FrameReader reader;
    reader.Feed(c.bytes);
    EXPECT_FALSE(reader.Next().has_value()) << c.name;
    // An empty Next alone could also mean a frame still arriving; Broken tells the two apart.
    EXPECT_TRUE(reader.Broken()) << c.name;
    reader.Feed(Encode(End{"late"}));
    EXPECT_FALSE(reader.Next().has_value()) << c.name << ": a broken stream stays broken";
  }
}

// The fixed seed gives the same screen on each run, so a failure can be repeated.
Console Noisy(uint32_t seed) {
  Console con;
  std::mt19937 rng(seed);
  for (int r = 1; r <= kScreenRows; ++r)
    for (int c = 1; c <= kScreenCols; ++c)
      con.screen.At(r, c) = Cell{static_cast<uint8_t>(rng() & 0xFF), static_cast<uint8_t>(rng() & 0xFF)};
  return con;
}

Cells DecodeCellsFrame(const std::string& bytes) {
  FrameReader reader;
  reader.Feed(bytes);
  auto m = reader.Next();
  EXPECT_TRUE(m.has_value());
  EXPECT_EQ(reader.Buffered(), 0u);
  const Cells* cells = m ? std::get_if<Cells>(&*m) : nullptr;
  EXPECT_NE(cells, nullptr);
  // The pointer leads into the local message, so the cells are returned by copy. After a failed
  // expectation an empty Cells lets the test go on to report.
  return cells ? *cells : Cells{};
}

TEST(MonitorProtocol, ScreenChangeCarriesOnlyWhatDiffers) {
  Console painted = Noisy(1);
  Console wanted = painted;
  // Nothing changed: no frame at all.
  EXPECT_FALSE(EncodeScreenChange(&painted.screen, CursorOf(painted), wanted).has_value());

  // One cell, and two cells with one unchanged between them, each make one run.
  wanted.screen.At(7, 10).glyph ^= 1;
  // Flipping a bit changes the cell whatever the noise put there; assigning a fixed value might
  // not.
  wanted.screen.At(12, 40).attr ^= 0x80;
  wanted.screen.At(12, 42).glyph ^= 1;
  Cells cells = DecodeCellsFrame(*EncodeScreenChange(&painted.screen, CursorOf(painted), wanted));
  ASSERT_EQ(cells.runs.size(), 2u);
  EXPECT_EQ(cells.runs[0].row, 7);
  EXPECT_EQ(cells.runs[0].col, 10);
  EXPECT_EQ(cells.runs[0].cells.size(), 2u);
  EXPECT_EQ(cells.runs[1].row, 12);
  // Columns 40 to 42 go as three cells of two bytes. With three bytes of run header that is 9
  // bytes, against 10 for two separate one-cell runs.
  EXPECT_EQ(cells.runs[1].cells.size(), 6u);
  ApplyCells(cells, painted);
  EXPECT_EQ(painted.screen, wanted.screen);

  // Only the cursor moved: a frame with no cells.
  wanted.screen.cursorRow = 20;
  cells = DecodeCellsFrame(*EncodeScreenChange(&painted.screen, CursorOf(painted), wanted));
  EXPECT_TRUE(cells.runs.empty());
  EXPECT_EQ(cells.cursor.row, 20);
}

TEST(MonitorProtocol, ChangesAppliedInTurnRebuildEveryScreen) {
  std::mt19937 rng(7);
  Console wanted;
  Console seen;  // what a monitor holds
  monitor::CursorState seenCursor = CursorOf(seen);
  bool first = true;
  for (int step = 0; step < 50; ++step) {
    int edits = static_cast<int>(rng() % 200);
    for (int e = 0; e < edits; ++e)
      wanted.screen.At(static_cast<int>(rng() % 25) + 1,
                       static_cast<int>(rng() % 80) + 1) = Cell{static_cast<uint8_t>(rng()),
                                                                static_cast<uint8_t>(rng())};
    wanted.screen.cursorRow = static_cast<int>(rng() % 25) + 1;
    wanted.screen.cursorCol = static_cast<int>(rng() % 80) + 1;
    // With no previous screen the first frame is built whole; later ones are differences from what
    // the monitor holds.
    auto frame = EncodeScreenChange(first ? nullptr : &seen.screen, seenCursor, wanted);
    first = false;
    if (!frame) continue;
    EXPECT_LE(frame->size(), kFrameHeader + kMaxPayload);
    ApplyCells(DecodeCellsFrame(*frame), seen);
    seenCursor = CursorOf(seen);
    // Stops at the first mismatch, since later frames are built on the same held screen.
    ASSERT_EQ(seen.screen, wanted.screen) << "step " << step;
    EXPECT_EQ(seen.screen.cursorRow, wanted.screen.cursorRow);
  }
  // A whole screen of noise fits one frame.
  EXPECT_LE(EncodeScreenChange(nullptr, seenCursor, Noisy(3))->size(), kFrameHeader + kMaxPayload);
}

}  // namespace
}  // namespace lnr::monitor
