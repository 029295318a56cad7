// The start-up queries' answers: the RIP query and the character-set probe go out together and
// their replies are read in one window, which ends once the cursor position report is in.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "door/charset_detect.h"
#include "door/rip_detect.h"
#include "door/terminal_replies.h"
#include "supervision_fixture.h"

namespace lnr::test {
namespace {

TEST(PositionReportTest, OnlyAWholeReportAtTheEndCounts) {
  struct Case {
    const char* name;
    std::string bytes;
    bool ends;
  };
  // A report is ESC [ row ; column R with digits in both places, and it has to be the last thing
  // received. Bytes in front of it do no harm, as with the RIP reply, but a single 'x' behind it
  // does.
  const Case cases[] = {
      {"Report", "\x1B[24;80R", true},
      {"AfterARipReply", "RIPSCRIP015400\x1B[1;2R", true},
      {"NoRow", "\x1B[;2R", false},
      {"NoColumn", "\x1B[2;R", false},
      {"NotYetEnded", "\x1B[2;4", false},
      {"SomethingAfterIt", "\x1B[2;4Rx", false},
      {"NoEscape", "[2;4R", false},
      {"PrivateMarker", "\x1B[?2;4R", false},
      {"AnotherSequenceThenR", "\x1B[AR", false},
      {"JustR", "R", false},
  };
  for (const Case& c : cases) EXPECT_EQ(EndsWithPositionReport(c.bytes), c.ends) << c.name;
}

// What the caller must have been sent before the door first waits: the RIP query with the
// character-set probe straight behind it.
const std::string kQueries = std::string("\033[0;30m\r\n\033[!") + std::string(kCharsetProbe);
const std::string kAfterWindow = std::string(kCharsetProbeErase) + "\r\n";

class TerminalAnswersTest : public SupervisionFixture {
 protected:
  struct Arrival {
    int atMs;
    std::string bytes;
  };
  // The terminal's bytes reach the line at the given times of the door's clock.
  void Schedule(std::vector<Arrival> arrivals) {
    // Arrivals have to be listed in order of time, since only the front one is compared with the
    // clock.
    pending = std::move(arrivals);
    sentBeforeWaiting.reset();
    clock.onSleep = [this](int64_t ms) {
      // Taken at the first sleep only, so a query sent after the waiting began would be missing
      // from it.
      if (!sentBeforeWaiting) sentBeforeWaiting = line.output;
      // A sleep may pass several arrival times at once, so everything due by now is delivered, not
      // just one entry.
      while (!pending.empty() && pending.front().atMs <= ms) {
        line.Type(pending.front().bytes);
        pending.erase(pending.begin());
      }
    };
  }
  std::vector<Arrival> pending;
  // Stays empty until the door sleeps, which keeps "never waited" apart from "waited with nothing
  // sent".
  std::optional<std::string> sentBeforeWaiting;
};

TEST_F(TerminalAnswersTest, RepliesInAnySplitAndTheWindowsEnd) {
  struct Case {
    const char* name;
    std::vector<Arrival> arrivals;
    bool rip;
    CallerCharset charset;
    // The upper bound is 2 ms above the lower one, to leave room for the step in which the wait
    // polls.
    int endsFromMs, endsByMs;  // when the wait is over, on the door's clock
    size_t leftForTheGame;
  };
  // clang-format off
  const Case cases[] = {
      {"Silent: the RIP window alone", {}, false, CallerCharset::Cp437, kRipWindowMs, kRipWindowMs + 2, 0},
      {"Report only, CP437 column", {{6, "\x1B[2;4R"}}, false, CallerCharset::Cp437, 6, 8, 0},
      {"Report only, UTF-8 column", {{6, "\x1B[2;2R"}}, false, CallerCharset::Utf8, 6, 8, 0},
      {"RIP reply, then the report", {{6, "RIPSCRIP015400\x1B[2;4R"}}, true, CallerCharset::Cp437, 6, 8, 0},
      {"RIP reply split across reads",
       {{4, "RI"}, {10, "PSCRIP0154"}, {20, "00\x1B["}, {30, "2;2"}, {40, "R"}},
       true, CallerCharset::Utf8, 40, 42, 0},
      {"RIP reply, no report: the probe's window", {{6, "RIPSCRIP015400"}}, true, CallerCharset::Cp437,
       kCharsetWindowMs, kCharsetWindowMs + 2, 0},
      {"Junk, no report: the RIP window", {{6, "\x1B[?1;0c"}}, false, CallerCharset::Cp437, kRipWindowMs,
       kRipWindowMs + 2, 0},
      {"An R that ends no report", {{6, "\x1B[AR"}, {50, "\x1B[3;4R"}}, false, CallerCharset::Cp437, 50, 52, 0},
      {"A key typed after the report", {{6, "\x1B[2;4Rs"}}, false, CallerCharset::Cp437, 6, 8, 1},
  };
  // clang-format on
  for (const Case& c : cases) {
    SetUp();
    Schedule(c.arrivals);
    const TerminalAnswers answers = DetectRipAndCharset(true);
    EXPECT_EQ(answers.rip, c.rip) << c.name;
    EXPECT_EQ(answers.charset, c.charset) << c.name;
    EXPECT_GE(clock.ms, c.endsFromMs) << c.name;
    EXPECT_LE(clock.ms, c.endsByMs) << c.name;
    EXPECT_EQ(line.input.size(), c.leftForTheGame) << c.name;
    EXPECT_EQ(sentBeforeWaiting.value_or(""), kQueries) << c.name << ": both queries in one write";
    EXPECT_EQ(line.TakeOutput(), kQueries + kAfterWindow) << c.name;
    EXPECT_EQ(Row(2).substr(0, 17), "Checking for RIP ") << c.name;
    // The thirteenth character is the blank behind the text, so leftovers on the row would be
    // noticed.
    EXPECT_EQ(Row(3).substr(0, 13), c.rip ? "Rip Detected " : std::string(13, ' ')) << c.name;
  }
}

TEST_F(TerminalAnswersTest, CarrierLostWhileWaitingEndsTheSession) {
  Schedule({{6, "RIPSC"}});
  // The handler set by Schedule is copied into the capture, so the partial reply still arrives. A
  // call through clock.onSleep itself would reach this lambda again and recurse without end.
  clock.onSleep = [this, next = clock.onSleep](int64_t ms) {
    next(ms);
    if (ms >= 100) line.carrier = false;
  };
  EXPECT_THROW(DetectRipAndCharset(true), DoorEnded);
  EXPECT_TRUE(Supervision().CarrierLost);
  EXPECT_LE(clock.ms, 104);
}

TEST_F(TerminalAnswersTest, WithoutTheProbeOnlyTheRipReplyIsTaken) {
  // The reply is followed by its carriage return and a typed 's': the return is swallowed, the key
  // has to survive.
  Schedule({{6, "RIPSCRIP015400\rs"}});
  const TerminalAnswers answers = DetectRipAndCharset(false);
  EXPECT_TRUE(answers.rip);
  EXPECT_EQ(answers.charset, CallerCharset::Unset);
  EXPECT_LE(clock.ms, 8);  // done at 14 bytes, the reply's last byte dropped
  EXPECT_EQ(line.TakeOutput(), "\033[0;30m\r\n\033[!\r\n");
  EXPECT_EQ(std::string(line.input.begin(), line.input.end()), "s");
}

// The sysop fixed the character set: a bare position request still ends the window at once,
// and a silent terminal costs no more than the RIP window.
TEST_F(TerminalAnswersTest, APositionRequestAloneEndsTheWindow) {
  struct Case {
    const char* name;
    std::vector<Arrival> arrivals;
    bool rip;
    int endsFromMs, endsByMs;
  };
  // With no probe printed the report's column says nothing, so the character set stays Unset. In
  // the second case the RIP reply is whole at 6 ms, yet the window lasts until the report at 9;
  // closing it sooner would let the report through to the game as typed keys.
  const Case cases[] = {
      {"Report", {{6, "\x1B[2;1R"}}, false, 6, 8},
      {"RIP reply, then the report", {{6, "RIPSCRIP015400"}, {9, "\x1B[2;1R"}}, true, 9, 11},
      {"Silent", {}, false, kRipWindowMs, kRipWindowMs + 2},
  };
  for (const Case& c : cases) {
    SetUp();
    Schedule(c.arrivals);
    const TerminalAnswers answers = DetectRipAndCharset(false, true);
    EXPECT_EQ(answers.rip, c.rip) << c.name;
    EXPECT_EQ(answers.charset, CallerCharset::Unset) << c.name;
    EXPECT_GE(clock.ms, c.endsFromMs) << c.name;
    EXPECT_LE(clock.ms, c.endsByMs) << c.name;
    EXPECT_TRUE(line.input.empty()) << c.name << ": the answers never reach the game";
    EXPECT_EQ(line.TakeOutput(), "\033[0;30m\r\n\033[!\033[0;30m\033[6n\r\n") << c.name;
  }
}

}  // namespace
}  // namespace lnr::test
