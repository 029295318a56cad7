// A hostile caller: floods of random bytes, telnet negotiation storms, escape sequences that
// never end, a huge paste at a line prompt.  The door keeps answering the next key, its memory
// stays bounded, and nothing a caller typed reaches the banter wall (which every later caller
// reads) as anything but printable text.
#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <random>
#include <string>

#include "socket_caller_node.h"

namespace lnr::e2e {
namespace {

// Peak resident memory of the door, in kB (from /proc/<pid>/status).
long PeakKb(pid_t pid) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/status");
  std::string line;
  while (std::getline(in, line))
    if (line.rfind("VmHWM:", 0) == 0) return std::stol(line.substr(6));
  return -1;
}

void StartAtPlacement(SocketCallerNode& n, const std::string& name = "Ed Wood") {
  n.WriteFile("LNROLL.CTL",
              "SYSOPFIRST Demo\r\nBBSNAME Lanes\r\nBBSTYPE DOORSYS\r\nCHARSET CP437\r\nGAMES 2\r\nSTRAIGHT Y\r\n");
  SetPauses(n.door(), 0, 0, 0);
  n.WriteFile("DOOR.SYS", DoorSys(name));
  ASSERT_TRUE(n.Start());
  ASSERT_TRUE(n.WaitForText("Make Selection")) << n.door().ScreenText();
  n.Type("s");
  ASSERT_TRUE(n.WaitForText("Player Information")) << n.door().ScreenText();
  ASSERT_TRUE(n.WaitUntil([&] { return n.door().screen().At(22, 11).glyph == 'O'; }, 10000));
}

std::string RandomBytes(size_t size, std::string_view without) {
  std::mt19937 gen(20261223);
  std::uniform_int_distribution<int> byte(0, 255);
  std::string s;
  s.reserve(size);
  while (s.size() < size) {
    char c = static_cast<char>(byte(gen));
    if (without.find(c) == std::string_view::npos) s.push_back(c);
  }
  return s;
}

std::string Repeat(std::string_view piece, size_t times) {
  std::string s;
  s.reserve(piece.size() * times);
  for (size_t i = 0; i < times; ++i) s += piece;
  return s;
}

// Under the sanitizers every byte costs several times more and freed memory is held back on
// purpose: the flood is smaller there and the quarantine off, so the bound still means something.
#if defined(__SANITIZE_ADDRESS__)
constexpr bool kSanitized = true;
#else
constexpr bool kSanitized = false;
#endif
constexpr size_t kRandomFlood = kSanitized ? (2 << 20) : (10 << 20);

struct Flood {
  const char* Name;
  std::string Bytes;
};

// Sent at the help screen, which waits for an X: nothing in a flood may be one.  The random
// flood leaves out the telnet escape too (a stray subnegotiation would rightly hold the X).
const std::vector<Flood>& Floods() {
  static const std::vector<Flood> floods = {
      {"RandomBytes", RandomBytes(kRandomFlood, std::string_view("xX\xFF", 3))},
      {"TelnetIacStorm",
       Repeat(std::string_view("\xFF\xFB\x01\xFF\xFD\x03\xFF\xFE\x18\xFF\xFC\x1F\xFF\xF1\xFF\xFF", 16), 65536) +
           "\xFF\xFA\x18" + std::string(200000, 'x') + "\xFF\xF0"},
      {"EndlessEscapeSequence", "\x1b[" + Repeat("1;", 500000)},
      {"EscapesWithoutEnd", Repeat("\x1b[\x1bO\x1b", 200000)},
  };
  return floods;
}

class FloodAtHelp : public testing::TestWithParam<size_t> {};

TEST_P(FloodAtHelp, DoorAnswersTheNextKeyInBoundedMemory) {
  const Flood& flood = Floods()[GetParam()];
  SocketCallerNode n;
  if (kSanitized) n.door().SetEnv("ASAN_OPTIONS=quarantine_size_mb=0:thread_local_quarantine_size_kb=0");
  StartAtPlacement(n);
  ASSERT_FALSE(HasFatalFailure());
  n.Type("h");
  ASSERT_TRUE(n.WaitForText("HeLP MeNu")) << n.door().ScreenText();
  long before = PeakKb(n.door().Pid());
  ASSERT_GT(before, 0);

  n.Type(flood.Bytes);
  n.Type("x");
  ASSERT_TRUE(n.WaitUntil([&] { return n.door().ScreenText().find("HeLP MeNu") == std::string::npos; }, 60000))
      << flood.Name << ": the help screen is still up";
  ASSERT_TRUE(n.WaitForText("Player Information")) << n.door().ScreenText();
  long after = PeakKb(n.door().Pid());
  RecordProperty("peak_kb_before", std::to_string(before));
  RecordProperty("peak_kb_after", std::to_string(after));
  EXPECT_LT(after - before, 2048) << flood.Name << ": peak memory grew from " << before << " kB to " << after << " kB";
  EXPECT_TRUE(n.door().Running());
  EXPECT_GE(n.HangUp(), 0);
}

INSTANTIATE_TEST_SUITE_P(Floods, FloodAtHelp, testing::Range<size_t>(0, 4),
                         [](const testing::TestParamInfo<size_t>& i) { return std::string(Floods()[i.param].Name); });

// The wall file as every later caller reads it: printable bytes and colour codes only.
void ExpectPrintableWall(SocketCallerNode& n) {
  auto wall = n.door().ReadFile("LNROLL.MSG");
  ASSERT_TRUE(wall.has_value());
  std::string text = *wall;
  for (size_t i = 0; i < text.size(); ++i) {
    auto b = static_cast<unsigned char>(text[i]);
    if (b == '\r' || b == '\n') continue;
    EXPECT_TRUE(b >= 32 && b != 127) << "control byte " << int(b) << " at " << i << " of the wall";
  }
}

void PostBanter(SocketCallerNode& n, const std::string& typed) {
  for (int i = 0; i < 50 && !n.WaitForText("Would you like to add a line?", 200); ++i) n.Type("o");
  ASSERT_TRUE(n.WaitForText("Would you like to add a line?")) << n.door().ScreenText();
  n.Type("y");
  ASSERT_TRUE(n.WaitForText("Enter your thoughts now:"));
  n.Type(typed);
  n.Type("\r");
  ASSERT_TRUE(n.WaitForText("any key")) << n.door().ScreenText();  // the wall again, with the new line
}

// A paste of 100,000 semicolons after a few words: the words are posted (the semicolons only
// stack empty answers), the line is no longer than the wall takes, and the game goes on.
// A subnegotiation longer than any real one is still no keys: 600 "q" in it must not bring up
// the quit question, and the key after its IAC SE is the caller's.
TEST(HostileCaller, LongSubnegotiationIsNoKeys) {
  SocketCallerNode n;
  StartAtPlacement(n);
  ASSERT_FALSE(HasFatalFailure());
  n.Type("\xFF\xFA\x18" + std::string(600, 'q') + "\xFF\xF0");
  n.Type("h");
  ASSERT_TRUE(n.WaitForText("HeLP MeNu")) << n.door().ScreenText();
  EXPECT_EQ(n.door().ScreenText().find("Are you Sure"), std::string::npos) << n.door().ScreenText();
  EXPECT_GE(n.HangUp(), 0);
}

TEST(HostileCaller, HundredThousandSemicolonsAtTheBanterPrompt) {
  SocketCallerNode n;
  StartAtPlacement(n);
  ASSERT_FALSE(HasFatalFailure());
  auto start = std::chrono::steady_clock::now();
  PostBanter(n, "strike" + std::string(100000, ';'));
  ASSERT_FALSE(HasFatalFailure());
  RecordProperty(
      "paste_ms",
      std::to_string(
          std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start).count()));
  auto wall = n.door().ReadFile("LNROLL.MSG");
  ASSERT_TRUE(wall.has_value());
  size_t posted = wall->find("strike");
  ASSERT_NE(posted, std::string::npos) << *wall;
  size_t end = wall->find_first_of("\r\n", posted);
  EXPECT_LT(end - posted, 80u) << "the line is cut to what fits the wall";
  ExpectPrintableWall(n);
  n.Type("k");  // past the wall, back at the lane
  EXPECT_TRUE(n.WaitForText("Player Information")) << n.door().ScreenText();
  n.Type("5");  // and the next ball is thrown
  EXPECT_TRUE(n.WaitUntil([&] { return n.door().screen().At(3, 25).glyph != ' '; }, 10000)) << n.door().ScreenText();
}

// Escapes in the caller's text and in the name the BBS gave reach the wall as dots.
TEST(HostileCaller, EscapesInTextAndNameNeverReachTheWall) {
  SocketCallerNode n;
  StartAtPlacement(n, "Ed\x1b[2J Wo\x07od");
  ASSERT_FALSE(HasFatalFailure());
  PostBanter(n,
             "\x1b[2J\x1b]0\x07hi \x1b[31mthere\x9b"
             "5n");
  ASSERT_FALSE(HasFatalFailure());
  ExpectPrintableWall(n);
  auto wall = n.door().ReadFile("LNROLL.MSG");
  ASSERT_TRUE(wall.has_value());
  EXPECT_NE(wall->find("there"), std::string::npos) << *wall;
  // The stored name, byte for byte (the decoder would mask what it holds).
  auto file = n.door().ReadFile(kPlayerFile);
  ASSERT_TRUE(file.has_value());
  ASSERT_EQ(file->size(), kPlayerRecordSize);
  size_t length = static_cast<unsigned char>((*file)[0]);
  ASSERT_GT(length, 0u);
  for (size_t i = 1; i <= length; ++i)
    EXPECT_GE(static_cast<unsigned char>((*file)[i]), 32) << "a control byte in the stored name";
}

}  // namespace
}  // namespace lnr::e2e
