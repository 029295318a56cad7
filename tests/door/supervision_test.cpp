// The supervised wait: time left and the time limit, inactivity, carrier loss, the status
// line, the sysop's keys and the exit sequence.
#include <pty.h>
#include <termios.h>
#include <unistd.h>

#include <csignal>
#include <string>

#include "door/local/terminal.h"

#include "door/line/stream_line.h"
#include "door/platform/unique_fd.h"
#include "door/rip_detect.h"
#include "door/sysop_keys.h"
#include "supervision_fixture.h"

namespace lnr::test {
namespace {

TEST_F(SupervisionFixture, MinutesLeftCountsAcrossMidnight) {
  Caller().MinutesLeft = 10;
  StartAt(23, 58, 0);
  struct Case {
    int64_t afterMs;
    int16_t left;
  };
  // Only whole elapsed minutes are taken off: 59 s still leaves 10, 60 s leaves 9, and 5 min 30 s
  // leaves 5. The clock passes 00:00 at the two-minute case, so elapsed time taken from the time
  // of day without a wrap would go wrong from there on.
  const Case cases[] = {
      {0, 10}, {59 * 1000, 10}, {60 * 1000, 9}, {2 * 60 * 1000, 8}, {5 * 60 * 1000 + 30000, 5}, {10 * 60 * 1000, 0},
  };
  for (const auto& c : cases) {
    clock.ms = c.afterMs;
    EXPECT_EQ(MinutesLeft(), c.left) << Hhmmss();
  }
}

TEST_F(SupervisionFixture, TimeLimitEndsTheSessionAfterMidnight) {
  Caller().MinutesLeft = 10;
  StartAt(23, 58, 0);
  // No key is queued, so nothing but the limit can end this wait: 23:58:00 plus 10 minutes is
  // 00:08:00.
  EXPECT_TRUE(WaitEnds());
  EXPECT_EQ(Hhmmss(), "00:08:00");
  EXPECT_EQ(line.TakeOutput(), "\r\n\033[0;37;40m\033[1;1H\033[2J");  // the empty line, then the exit
  EXPECT_EQ(events, std::vector<std::string>{"save"});
  EXPECT_TRUE(line.closed);
}

TEST_F(SupervisionFixture, StatusOffNeverEndsForTime) {
  Config().StatusLineOn = false;
  Caller().MinutesLeft = 1;
  StartAt(10, 0, 0);
  // The fake clock calls this hook with its time on each sleep. The key after three hours lets the
  // wait return although a one-minute limit has long passed; the empty() check stops a second key
  // from piling up behind the first.
  clock.onSleep = [this](int64_t ms) {
    if (ms >= 3 * 3600 * 1000 && keyboard.keys.empty()) keyboard.keys.push_back('S');
  };
  EXPECT_FALSE(WaitEnds());
  EXPECT_EQ(lastKey, 'S');
}

TEST_F(SupervisionFixture, F7TwiceThenF8AddsFiveMinutesToTheCountdown) {
  Caller().MinutesLeft = 30;
  StartAt(12, 0, 0);
  keyboard.keys.push_back('x');
  ASSERT_FALSE(WaitEnds());
  // On a full minute the countdown reads one minute less and 60 seconds, so 30 minutes show as
  // 29:60, not 30:00. Columns count from 0 in Row's string but from 1 in AttrAt.
  EXPECT_EQ(Row(25).substr(73, 5), "29:60");
  // The function keys are only queued here; the next wait works through them before it reaches the
  // 'x' that ends it. Two F7 and one F8 give +5 +5 -5 = +5, so 30 minutes become 35.
  SysopKey(7);
  SysopKey(7);
  SysopKey(8);
  keyboard.keys.push_back('x');
  clock.ms = 1000;  // the next second: the countdown is drawn again
  ASSERT_FALSE(WaitEnds());
  EXPECT_EQ(Supervision().TimeAdjust, 5);
  EXPECT_EQ(MinutesLeft(), 35);
  // Seven characters are compared so that the two blanks after the five-character countdown are
  // checked up to the row's end.
  EXPECT_EQ(Row(25).substr(73, 7), "34:59  ");
}

TEST_F(SupervisionFixture, StatusLineShowsCallerTitleAndCountdown) {
  Config().NodeNumber = 3;
  Caller().MinutesLeft = 5;
  StartAt(12, 0, 0);
  keyboard.keys.push_back('x');
  ASSERT_FALSE(WaitEnds());
  const std::string title = "LaNeRoLLeR/v1.01 - Node 3";
  std::string want(80, ' ');
  want.replace(0, 8, "JOHN DOE");
  // The title is centred on column 40: its 25 characters start at index 39 - 12 = 27 and so fill
  // columns 28 to 52.
  want.replace(39 - title.size() / 2, title.size(), title);
  want.replace(73, 4, "4:60");
  EXPECT_EQ(Row(25), want);
  EXPECT_EQ(AttrAt(25, 1), LocalConsole().statusAttr);
  EXPECT_EQ(line.TakeOutput(), "");  // the caller never sees the status line
}

// F1 swaps the name and title for the key help and a second F1 swaps them back. The countdown
// keeps its place at index 73 in both forms, which is why the help text has to end before it.
TEST_F(SupervisionFixture, HelpLineTogglesWithTheStatusLine) {
  StartAt(12, 0, 0);
  keyboard.keys.push_back('x');
  ASSERT_FALSE(WaitEnds());  // the first refresh draws the whole status line
  SysopKey(1);
  keyboard.keys.push_back('x');
  ASSERT_FALSE(WaitEnds());
  std::string help(80, ' ');
  // The text is exactly 65 characters, the same as the stretch it replaces, so the row stays 80
  // wide and index 73 still is the countdown's place.
  help.replace(0, 65, " F1=Help \xB3 F2=Chat \xB3 F3=Speed \xB3 F7=+5Min \xB3 F8=-5Min \xB3 F10=Eject \xB3");
  help.replace(73, 5, "59:60");
  EXPECT_EQ(Row(25), help);
  // Column 1 is the start of the help, 65 its last bar and 80 the end of the row: the status
  // colour has to cover the blanks behind the text too.
  for (int col : {1, 65, 80}) EXPECT_EQ(AttrAt(25, col), LocalConsole().statusAttr) << col;
  SysopKey(1);
  keyboard.keys.push_back('x');
  ASSERT_FALSE(WaitEnds());
  EXPECT_EQ(RowStart(25, 8), "JOHN DOE");
}

TEST_F(SupervisionFixture, InformationLinesShowLocallyAndGoOnTheSecondPress) {
  Config().ControlFileName = "LNROLL2.CTL";
  Supervision().speedFileUsed = false;
  Supervision().ballText = "40";
  Supervision().curveText = "86";
  Supervision().SpeedText = "33600 or faster!!";
  struct Case {
    int key;
    std::string text;
  };
  // The F3 text is the longest with 76 characters, so every text plus the blank checked behind it
  // fits in row 24.
  const Case cases[] = {
      {3, "BALLSPD.CTL NOT used! <> Ball = 40 <> Curve = 86 <> Baud = 33600 or faster!!"},
      {4, "LNROLL2.CTL"},
      {5, "Using original delay method!"},
      {2, "Chat will only work while a game is in progress."},
  };
  for (const auto& c : cases) {
    // The cursor is parked away from row 24, so that a line drawn or removed without putting it
    // back shows up in the checks below.
    LocalGotoXY(5, 7);
    SysopKey(c.key);
    if (c.key != 2) keyboard.keys.push_back('x');  // F2 itself ends the wait
    ASSERT_FALSE(WaitEnds());
    EXPECT_EQ(Row(24).substr(0, c.text.size() + 1), c.text + " ") << c.key;
    // Column 79 lies behind even the longest text, so this is the colour of the cleared part of
    // the row.
    EXPECT_EQ(AttrAt(24, 79), MakeAttr(7, 0)) << c.key;
    // The caller does not see the line, but DoorClearEol clears the caller's row from its cursor.
    EXPECT_EQ(line.TakeOutput(), "\033[K") << c.key;
    EXPECT_EQ(LocalWhereY(), 7);
    EXPECT_EQ(LocalWhereX(), 5);
    SysopKey(c.key);
    if (c.key != 2) keyboard.keys.push_back('x');
    ASSERT_FALSE(WaitEnds());
    EXPECT_EQ(Row(24), std::string(80, ' ')) << c.key;
    // The caller's row 24 is cleared too, then both cursors go back, in the caller's colours.
    EXPECT_EQ(line.TakeOutput(), "\033[0;30;40m\033[24;1H\033[24;1f\033[K\033[0;37;40m\033[7;5H") << c.key;
    EXPECT_EQ(LocalWhereY(), 7);
    EXPECT_EQ(LocalWhereX(), 5);
  }
  // The flag changes more than the word NOT: with the speed file in use the parts are separated by
  // the \xB3 bar instead of "<>".
  Supervision().speedFileUsed = true;
  EXPECT_EQ(SpeedInfoText(), "BALLSPD.CTL used! \xB3 Ball = 40 \xB3 Curve = 86 \xB3 Baud = 33600 or faster!!");
}

// Removing the line puts back the caller's colour as the colour memory holds it, blink included.
TEST_F(SupervisionFixture, RemovingAnInformationLineRestoresABlinkingColour) {
  // The colours are PC numbers: 28 is 16 for blink, 8 for bright and 4 for red, sent as 1;31, and
  // background 1 is blue, sent as 44. Blink is not part of that first sequence; it follows as a
  // separate \033[5m after the cursor has been moved back.
  const struct {
    int fore, back;
    const char* restore;
  } cases[] = {
      {20, 0, "\033[0;31;40m\033[7;5H\033[5m"},
      {28, 1, "\033[1;31;44m\033[7;5H\033[5m"},
      {12, 1, "\033[1;31;44m\033[7;5H"},
  };
  for (const auto& c : cases) {
    Session().CurrentFore = static_cast<uint8_t>(c.fore);
    Session().CurrentBack = static_cast<uint8_t>(c.back);
    LocalGotoXY(5, 7);
    // The first press shows the line and the second removes it. The output of both is taken
    // together, so only its tail, the restoring part, is compared.
    for (int press = 0; press < 2; ++press) {
      SysopKey(5);
      keyboard.keys.push_back('x');
      ASSERT_FALSE(WaitEnds());
    }
    const std::string sent = line.TakeOutput();
    const std::string restore = c.restore;
    // The sizes are unsigned: with a shorter output the subtraction below would wrap to a huge
    // start and substr would throw, so the test stops here instead.
    ASSERT_GE(sent.size(), restore.size()) << c.fore;
    EXPECT_EQ(sent.substr(sent.size() - restore.size()), restore) << c.fore;
    // Bit 0x80 of a PC text attribute is blink, which the colour memory holds as 16 added to the
    // foreground.
    EXPECT_EQ((LocalTextAttr() & 0x80) != 0, c.fore >= 16) << c.fore;
  }
}

// Unlike F1 or F3, which the wait handles and then goes on, F2 ends the wait and is handed to the
// game as byte 3. No other key is queued, so 3 can only come from F2.
TEST_F(SupervisionFixture, ChatKeyYieldsThreeToTheGame) {
  SysopKey(2);
  ASSERT_FALSE(WaitEnds());
  EXPECT_EQ(lastKey, 3);
}

struct IdleCase {
  const char* name;
  bool local, localOut;
  // Text, because the setting itself is text: an empty string stands for a control file without
  // IDLEOUT.
  const char* idleOut;
  int startH, startM, startS;
  const char* endsAt;  // nullptr: not ended before a key three hours later
};

TEST_F(SupervisionFixture, InactivityTimeOut) {
  // The limit counts changes of the clock's minute, not seconds: a limit of N ends on change N +
  // 1. With 5, both 10:58:00 and 10:58:59 end at 11:04:00, after 6:00 and 5:01. An absent value
  // under LOCALOUT acts as 0 and ends on the very next change, 10:59:00.
  const IdleCase cases[] = {
      {"remote caller, IDLEOUT 5", false, false, "5", 10, 58, 0, "11:04:00"},
      {"remote caller, late in the minute", false, false, "5", 10, 58, 59, "11:04:00"},
      {"LOCALOUT with IDLEOUT absent: next clock minute", true, true, "", 10, 58, 30, "10:59:00"},
      {"LOCALOUT, local session, IDLEOUT 2", true, true, "2", 23, 59, 0, "00:02:00"},
      {"local session without LOCALOUT: never", true, false, "5", 10, 58, 0, nullptr},
      {"remote caller, IDLEOUT 0 without LOCALOUT: never", false, false, "0", 10, 58, 0, nullptr},
  };
  for (const auto& c : cases) {
    // An ended session stays ended and its events stay recorded, so each case needs a fresh
    // fixture.
    SetUp();
    Session().LocalSession = c.local;
    Config().LocalTimeout = c.localOut;
    Config().IdleMinutes = c.idleOut;
    // Without the status line the time limit does not end the session, so inactivity is the only
    // thing that can cut the three-hour cases short.
    Config().StatusLineOn = false;
    Hooks().drawTimeoutFrame = [this] { events.push_back("frame"); };
    Hooks().inactivityEnd = [this] { events.push_back("salvage@" + Hhmmss()); };
    SetClockTime(c.startH, c.startM, c.startS);
    const int64_t keyAt = 3 * 3600 * 1000LL;
    clock.onSleep = [&](int64_t ms) {
      if (ms >= keyAt && keyboard.keys.empty()) keyboard.keys.push_back('k');
    };
    bool ended = WaitEnds();
    if (!c.endsAt) {
      EXPECT_FALSE(ended) << c.name;
      continue;
    }
    ASSERT_TRUE(ended) << c.name;
    // The message stays two seconds, then the game scores the interrupted game.
    EXPECT_EQ(events.size(), 3u) << c.name;
    EXPECT_EQ(events[0], "frame") << c.name;
    std::string at = Hhmmss();
    EXPECT_EQ(events[1].substr(0, 8), "salvage@") << c.name;
    EXPECT_EQ(events.back(), "save") << c.name;
    // The clock now stands after the two-second pause, so it is wound back to the moment the limit
    // struck.
    clock.ms -= 2000;
    EXPECT_EQ(Hhmmss(), c.endsAt) << c.name;
  }
}

// Watching another node: the key wait serves the watched node on every wake, ends without a
// key when it says so, and the idle-out, a key and the game's look on each wake hold as ever.
TEST_F(SupervisionFixture, AWaitServingAWatchedNodeKeepsTheIdleOut) {
  Session().LocalSession = false;
  Config().IdleMinutes = "2";
  Config().StatusLineOn = false;
  Hooks().drawTimeoutFrame = [this] { events.push_back("frame"); };
  SetClockTime(9, 0, 0);
  int served = 0, looked = 0;
  Hooks().whileWaiting = [&] { ++looked; };
  // The callback's result steers the wait: true goes on waiting, false ends it without a key. This
  // one counts its calls and always goes on, so nothing but the idle limit can end the wait.
  WaitSource watching{kNoWaitHandle, [&] { return ++served > 0; }};
  bool ended = false;
  try {
    DoorWaitKeyWith(watching);
  } catch (const DoorEnded&) {
    ended = true;
  }
  EXPECT_TRUE(ended) << "a watcher who presses nothing is timed out";
  EXPECT_EQ(events.front(), "frame");
  EXPECT_GT(served, 100) << "served on every wake while the minutes passed";
  EXPECT_GT(looked, 100);

  SetUp();
  Session().LocalSession = false;
  Config().IdleMinutes = "2";
  Config().StatusLineOn = false;
  SetClockTime(9, 0, 0);
  // Both callbacks count in this one variable, so it has to start again from 0.
  served = 0;
  // Calls one and two return true and the third returns false, so the wait must end after exactly
  // three.
  WaitSource over{kNoWaitHandle, [&] { return ++served < 3; }};
  EXPECT_EQ(DoorWaitKeyWith(over), std::nullopt) << "the watched door went: the wait ends without a key";
  EXPECT_EQ(served, 3);
  keyboard.keys.push_back('q');
  EXPECT_EQ(DoorWaitKeyWith(watching), std::optional<uint8_t>('q'));
}

TEST_F(SupervisionFixture, InactivityScreenReachesTheCaller) {
  Config().IdleMinutes = "1";
  Config().StatusLineOn = false;
  SetClockTime(9, 0, 0);
  std::string sentAtSalvage;
  // The output is copied while the end is still under way. Looked at after WaitEnds, it could not
  // tell whether the message went out before the pause or only with the exit.
  Hooks().inactivityEnd = [&] { sentAtSalvage = line.output; };
  ASSERT_TRUE(WaitEnds());
  // On its way before the two-second pause that comes ahead of the salvage.
  EXPECT_NE(sentAtSalvage.find("\033[1;37;41m\033[9;34HINACTIVITY TIMEOUT!"), std::string::npos);
}

TEST_F(SupervisionFixture, CarrierLossEndsOnceWithTheRecordSaved) {
  std::string screenAtSave;
  // The screen is copied inside the save hook because the notice has to be on the sysop's screen
  // by the time the record is saved.
  Hooks().SavePlayer = [&] {
    events.push_back("save");
    screenAtSave = LocalConsole().screen.Text();
  };
  for (bool whileWriting : {false, true}) {
    SetUp();
    Hooks().SavePlayer = [&] {
      events.push_back("save");
      screenAtSave = LocalConsole().screen.Text();
    };
    line.carrier = false;
    // The loss can be found in two places: a write throws DoorEnded straight at its caller, while
    // a wait that finds it is reported by WaitEnds as true. Both have to run the same end.
    if (whileWriting)
      EXPECT_THROW(DoorWrite("Frame 1"), DoorEnded);
    else
      EXPECT_TRUE(WaitEnds());
    EXPECT_EQ(line.TakeOutput(), "") << "nothing more to a gone caller";
    EXPECT_TRUE(Supervision().CarrierLost);
    EXPECT_EQ(Count("save"), 1);
    EXPECT_TRUE(line.closed);
    const std::string notice = "Carrier Dropped, returning to BBS.";
    size_t at = screenAtSave.find(notice);
    ASSERT_NE(at, std::string::npos) << whileWriting;
    EXPECT_EQ(screenAtSave.find(notice, at + 1), std::string::npos) << "shown once";
  }
}

TEST_F(SupervisionFixture, LocalSessionEndsWhenTheSysopsTerminalHangsUp) {
  int master = -1, slave = -1;
  termios raw{};
  // Raw mode hands a single 'k' on at once; in line mode the terminal would hold it back until a
  // newline.
  cfmakeraw(&raw);
  ASSERT_EQ(openpty(&master, &slave, nullptr, &raw, nullptr), 0);
  TerminalKeyboard terminal(slave, true);
  SetLocalKeyboard(&terminal);
  Session().LocalSession = true;
  ASSERT_EQ(write(master, "k", 1), 1);
  ASSERT_FALSE(WaitEnds());
  EXPECT_EQ(lastKey, 'k');
  // Closing the master side hangs up the slave, as a closed terminal window does. For a local
  // session that counts as carrier loss.
  close(master);
  EXPECT_TRUE(WaitEnds());
  EXPECT_TRUE(Supervision().CarrierLost);
  EXPECT_EQ(Count("save"), 1);
  // The keyboard is a local object and reads from the slave, so it is unhooked before either of
  // them goes away.
  SetLocalKeyboard(nullptr);
  close(slave);
}

// Every further call still throws, so no caller runs on after the end, but the record is saved and
// the screen cleared just once: the expected output is a single copy of the sequence.
TEST_F(SupervisionFixture, ExitSequenceRunsOnceWhateverThePath) {
  EXPECT_THROW(DoorExit(0), DoorEnded);
  EXPECT_THROW(DoorExit(0), DoorEnded);
  EXPECT_THROW(CarrierLossEnd(), DoorEnded);
  EXPECT_EQ(Count("save"), 1);
  EXPECT_EQ(line.TakeOutput(), "\033[0;37;40m\033[1;1H\033[2J");
  EXPECT_EQ(LocalConsole().cursorShape, CursorShape::Underline);
}

TEST_F(SupervisionFixture, ExtendedFossilLineStaysOpen) {
  Config().ExtendedFossil = true;
  EXPECT_THROW(DoorExit(0), DoorEnded);
  EXPECT_FALSE(line.closed);
}

// No caller is on the line in a local session, so it gets no bytes and is not closed, yet the
// record is saved as ever.
TEST_F(SupervisionFixture, LocalSessionSendsNothingAtExit) {
  Session().LocalSession = true;
  EXPECT_THROW(DoorExit(0), DoorEnded);
  EXPECT_EQ(line.TakeOutput(), "");
  EXPECT_FALSE(line.closed);
  EXPECT_EQ(Count("save"), 1);
}

TEST_F(SupervisionFixture, EjectTellsTheCallerAndSaves) {
  SysopKey(10);
  std::string sentBeforePause;
  // Keeps the output as it stood at the first sleep that found any, which shows that the message
  // was sent before the pause and not after it.
  clock.onSleep = [&](int64_t) {
    if (sentBeforePause.empty()) sentBeforePause = line.output;
  };
  EXPECT_TRUE(WaitEnds());
  EXPECT_NE(sentBeforePause.find("returning you to the BBS!"), std::string::npos) << "on its way before the pause";
  std::string sent = line.TakeOutput();
  const std::string eject =
      "\033[0;37;40m\033[1;1H\033[2JThe SYSOP has terminated the game and is returning you to the BBS!";
  // Only the start is compared, because the exit sequence adds its own bytes behind the message.
  EXPECT_EQ(sent.substr(0, eject.size()), eject);
  EXPECT_GE(clock.ms, 1000);
  EXPECT_EQ(Count("save"), 1);
}

TEST_F(SupervisionFixture, SignalsEndThroughTheExitSequence) {
  InstallExitSequence();
  struct Case {
    int sig;
    bool carrierLost;
  };
  for (Case c : {Case{SIGTERM, false}, Case{SIGINT, false}, Case{SIGHUP, true}}) {
    SetUp();
    // raise() returns to the test, so the handler merely notes the signal; the session ends in the
    // next wait, where saving and writing can be done outside the handler.
    raise(c.sig);
    EXPECT_TRUE(WaitEnds()) << c.sig;
    EXPECT_EQ(Supervision().CarrierLost, c.carrierLost) << c.sig;
    EXPECT_EQ(Count("save"), 1) << c.sig;
    // SIGHUP means the caller is gone and nothing is sent; after SIGTERM or SIGINT the caller is
    // still there and gets the closing sequence.
    EXPECT_EQ(line.TakeOutput().empty(), c.carrierLost) << c.sig;
    // Keeps the signal noted in this round from ending the next round or a later test.
    ClearHangupSignal();
  }
}

TEST_F(SupervisionFixture, SignalDuringALongPauseEndsPromptly) {
  InstallExitSequence();
  // The test for exactly 500 holds only if the long pause is slept in slices that land on it. The
  // end is then due within 100 ms, not after the full 60 seconds.
  clock.onSleep = [](int64_t ms) {
    if (ms == 500) raise(SIGTERM);
  };
  EXPECT_THROW(SupervisedSleep(60000), DoorEnded);
  EXPECT_LE(clock.ms, 600);
  EXPECT_EQ(Count("save"), 1);
}

// A line with a handle to wait on (a socket's) that finds the caller gone on its second read
// or its first write: both come after the wait's look at the carrier and before its sleep.
class DroppingLine final : public Line {
 public:
  DroppingLine(WaitHandle h, bool onWrite) : handle(h), dropOnWrite(onWrite) {}
  std::string Description() override { return "Dropping line"; }
  bool Open(int) override { return true; }
  void SetSpeed(int32_t) override {}
  void Send(const char*, size_t) override {}
  bool ByteWaiting() override {
    // The first read still finds the caller there; the loss comes with the second, after the wait
    // has already looked at the carrier.
    if (!dropOnWrite && ++reads == 2) gone = true;
    return false;
  }
  int Receive() override { return -1; }
  bool Carrier() override { return !gone; }
  void Drain() override {}
  void Close() override {}
  void Flush() override {
    if (dropOnWrite) gone = true;
  }
  // Once the caller is gone there is no handle left to wait on, so a wait that asks for it afresh
  // can notice the loss instead of sleeping on the old one.
  WaitHandle InputHandle() const override { return gone ? kNoWaitHandle : handle; }

  WaitHandle handle;
  bool dropOnWrite;
  int reads = 0;
  bool gone = false;
};

TEST_F(SupervisionFixture, HangUpFoundJustBeforeTheWaitEndsWithoutSleeping) {
  int never[2];
  ASSERT_EQ(pipe(never), 0);  // nothing is ever written: a wait on it would sleep
  // These own both ends for the whole test. The write end has to stay open too: closing it would
  // make the read end report end of file and wake the wait.
  const UniqueFd readEnd(never[0]), writeEnd(never[1]);
  for (bool onWrite : {false, true}) {
    SetUp();
    DroppingLine dropping(never[0], onWrite);
    SetDoorLine(&dropping);
    EXPECT_TRUE(WaitEnds()) << onWrite;
    EXPECT_EQ(clock.ms, 0) << "slept before seeing the hang-up, on " << (onWrite ? "a write" : "a read");
    EXPECT_TRUE(Supervision().CarrierLost) << onWrite;
    // The line lives only for this round, so the door has to let go of it before it is destroyed.
    SetDoorLine(nullptr);
  }
}

TEST_F(SupervisionFixture, HangUpDuringALongPauseEndsPromptly) {
  clock.onSleep = [this](int64_t ms) {
    if (ms == 300) line.carrier = false;
  };
  EXPECT_THROW(SupervisedSleep(10000), DoorEnded);
  EXPECT_LE(clock.ms, 400);
  EXPECT_TRUE(Supervision().CarrierLost);
}

TEST_F(SupervisionFixture, RipDetection) {
  struct Case {
    const char* name;
    std::string reply;
    bool rip;
    size_t leftOver;
    const char* localRow3;  // what the sysop sees under "Checking for RIP"
  };
  const Case cases[] = {
      {"RIP terminal", "RIPSCRIP015400\r", true, 0, "Rip Detected"},
      {"ANSI terminal, silent", "", false, 0, ""},
      {"other reply", "\033[?1;0c", false, 0, ""},
  };
  for (const auto& c : cases) {
    SetUp();
    line.Type(c.reply);
    EXPECT_EQ(DetectRip(), c.rip) << c.name;
    EXPECT_EQ(line.input.size(), c.leftOver) << c.name;
    EXPECT_EQ(line.TakeOutput(), "\033[0;30m\r\n\033[!\r\n") << c.name;
    // The bound is 1556 ms and holds for the silent terminal too, which has to be waited out.
    EXPECT_LE(clock.ms, 222 + 667 * 2) << c.name;
    EXPECT_EQ(Row(1), std::string(80, ' ')) << c.name;
    EXPECT_EQ(Row(2).substr(0, 17), "Checking for RIP ") << c.name;
    std::string row3 = Row(3);
    // Cuts the trailing blanks. For a row of blanks find_last_not_of returns npos, adding 1 wraps
    // it to 0, and the whole string is erased to match "".
    row3.erase(row3.find_last_not_of(' ') + 1);
    EXPECT_EQ(row3, c.localRow3) << c.name;
  }
  SetUp();
  // A local session is answered at once: no time passes on the clock.
  Session().LocalSession = true;
  EXPECT_FALSE(DetectRip());
  EXPECT_EQ(clock.ms, 0);
}

TEST_F(SupervisionFixture, CarrierLostDuringRipDetection) {
  line.carrier = false;
  try {
    // The loss has to leave by the exception; a plain false would look like a caller whose
    // terminal has no RIP.
    DetectRip();
    ADD_FAILURE() << "the session should have ended";
  } catch (const DoorEnded&) {
  }
  EXPECT_TRUE(Supervision().CarrierLost);
}

}  // namespace
}  // namespace lnr::test
