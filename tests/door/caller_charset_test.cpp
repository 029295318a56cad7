// A UTF-8 caller: the line translates the screens' CP437 both ways, and the start-up finds
// out which the caller's terminal speaks.
#include <gtest/gtest.h>
#include <poll.h>
#include <pty.h>
#include <unistd.h>

#include <memory>
#include <string>
#include <thread>

#include "door/charset_detect.h"
#include "door/line/memory_line.h"
#include "door/line/stdio_line.h"
#include "door/line/utf8_line.h"
#include "door_fixture.h"

namespace lnr::test {
namespace {

TEST(Utf8LineTest, ScreenBytesLeaveAsUtf8AndAnsiSequencesUnchanged) {
  auto memory = std::make_unique<MemoryLine>();
  MemoryLine& out = *memory;
  Utf8Line line(std::move(memory));
  // A colour, a box corner and edge, a shaded block, the pin of style one, a name with an accent.
  const std::string screen = "\x1B[1;33m\xDA\xC4\xBF \xB1 \xAD Jos\x82\r\n\a";
  line.Send(screen.data(), screen.size());
  line.Flush();
  EXPECT_EQ(out.TakeOutput(), "\x1B[1;33m\u250C\u2500\u2510 \u2592 \u00A1 Jos\u00E9\r\n\a");
}

TEST(Utf8LineTest, CallersUtf8KeysBecomeCp437Bytes) {
  struct Case {
    const char* name;
    std::string typed;
    std::string keys;
  };
  const Case cases[] = {
      {"Ascii", "s 4\r\x1B[A", "s 4\r\x1B[A"},
      {"LatinLetter", "\u00E9\u00FC", "\x82\x81"},
      {"BoxLine", "\u2500", "\xC4"},
      {"NotInTheCodePage", "\u20AC\U0001F3B3", ".."},
      {"Overlong", "\xC0\xAF", "."},
      {"Surrogate", "\xED\xA0\x80", "."},
      {"BrokenOffSequence",
       "\xC3"
       "A",
       ".A"},
      {"LoneContinuation", "\xA9x", ".x"},
      {"NotUtf8AtAll", "\xFF", "."},
  };
  for (const Case& c : cases) {
    auto memory = std::make_unique<MemoryLine>();
    memory->Type(c.typed);
    Utf8Line line(std::move(memory));
    std::string keys;
    while (line.ByteWaiting()) keys.push_back(static_cast<char>(line.Receive()));
    EXPECT_EQ(keys, c.keys) << c.name;
  }
}

TEST(Utf8LineTest, ACharacterSplitAcrossReadsWaitsForItsLastByte) {
  auto memory = std::make_unique<MemoryLine>();
  MemoryLine& in = *memory;
  Utf8Line line(std::move(memory));
  in.Type("\xE2\x94");
  EXPECT_FALSE(line.ByteWaiting());
  EXPECT_EQ(line.Receive(), -1);
  in.Type("\x80");
  ASSERT_TRUE(line.ByteWaiting());
  EXPECT_EQ(line.Receive(), 0xC4);
}

TEST(CharsetReplyTest, CursorColumnDecides) {
  struct Case {
    const char* name;
    std::string reply;
    CallerCharset charset;
  };
  const Case cases[] = {
      {"OneCellWide", "\x1B[24;2R", CallerCharset::Utf8},
      {"DrawnWide", "\x1B[3;3R", CallerCharset::Utf8},
      {"ThreeCp437Glyphs", "\x1B[24;4R", CallerCharset::Cp437},
      {"NoAnswer", "", CallerCharset::Cp437},
      {"RipReplyFirst", "RIPSCRIP015400\x1B[1;2R", CallerCharset::Utf8},
      {"Garbled", "\x1B[;R\x1B[x;2R", CallerCharset::Cp437},
      {"Unfinished", "\x1B[24;2", CallerCharset::Cp437},
  };
  for (const Case& c : cases) EXPECT_EQ(CharsetFromReply(c.reply), c.charset) << c.name;
}

// The caller's terminal on the far side of a pty; it answers the cursor request (or keeps
// silent) the way a terminal in either character set does.
class CharsetProbeTest : public DoorFixture {
 protected:
  void SetUp() override {
    DoorFixture::SetUp();
    ASSERT_EQ(openpty(&terminal, &door, nullptr, nullptr, nullptr), 0);
    SetDoorLine(nullptr);  // the probe runs on the line it is given
  }
  void TearDown() override {
    if (terminal >= 0) close(terminal);
    if (door >= 0) close(door);
    DoorFixture::TearDown();
  }
  // Reads what the door sent until the request, then answers; returns what was read.
  std::string Answer(const std::string& reply) {
    std::string seen;
    while (seen.find("\x1B[6n") == std::string::npos) {
      pollfd p{terminal, POLLIN, 0};
      if (poll(&p, 1, 2000) <= 0) break;
      char buf[64];
      ssize_t n = read(terminal, buf, sizeof buf);
      if (n <= 0) break;
      seen.append(buf, static_cast<size_t>(n));
    }
    if (!reply.empty()) {
      EXPECT_EQ(write(terminal, reply.data(), reply.size()), static_cast<ssize_t>(reply.size()));
    }
    return seen;
  }
  int terminal = -1, door = -1;
};

TEST_F(CharsetProbeTest, AUtf8TerminalAnswersColumnTwo) {
  StdioLine probed(false, door, door);
  ASSERT_TRUE(probed.Open(0));
  SetDoorClock(nullptr);  // the answer comes in real time
  std::string seen;
  std::thread caller([&] { seen = Answer("\x1B[5;2R"); });
  CallerCharset charset = DetectCharset(probed, 5000);
  caller.join();
  EXPECT_EQ(charset, CallerCharset::Utf8);
  EXPECT_EQ(seen.substr(0, kCharsetProbe.size()), kCharsetProbe);
  EXPECT_FALSE(probed.ByteWaiting());  // the report never reaches the game as keys
  probed.Close();
}

TEST_F(CharsetProbeTest, NoAnswerMeansCp437) {
  StdioLine probed(false, door, door);
  ASSERT_TRUE(probed.Open(0));
  std::thread caller([&] { Answer(""); });
  EXPECT_EQ(DetectCharset(probed, 300), CallerCharset::Cp437);
  caller.join();
  EXPECT_GE(clock.slept, 300);  // the whole window was waited out on the door's clock
  probed.Close();
}

TEST_F(CharsetProbeTest, ACp437TerminalAnswersColumnFour) {
  StdioLine probed(false, door, door);
  ASSERT_TRUE(probed.Open(0));
  SetDoorClock(nullptr);
  std::thread caller([&] { Answer("\x1B[5;4R"); });
  EXPECT_EQ(DetectCharset(probed, 5000), CallerCharset::Cp437);
  caller.join();
  probed.Close();
}

}  // namespace
}  // namespace lnr::test
