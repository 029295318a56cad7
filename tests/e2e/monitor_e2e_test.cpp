// The sysop's monitor against the real door: a caller plays over a socket while lnrmon, in a
// terminal of its own, shows the node's local screen cell for cell and types the sysop's keys;
// F10 ejects and the record is saved, a chat reaches the caller, a second monitor watches, a
// monitor that hangs or is killed leaves the caller's timing alone, another user is refused (and
// a loop of such connections is one line of the log), silent clients in every slot do not keep
// the list unanswered, and a peer that takes no connection holds neither a door nor lnrmon.
#include <grp.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <string>

#include "door/local/ansi_screen.h"
#include "door/monitor/protocol/monitor_protocol.h"
#include "players/player_file.h"
#include "socket_caller_node.h"
#include "support/unix_socket.h"

namespace lnr::e2e {
namespace {

const std::string kCallerName = "Ed Wood";
constexpr const char* kF2 = "\x1bOQ";
constexpr const char* kF10 = "\x1b[21~";
constexpr const char* kDetach = "\x1d";

void PrepareNode(SocketCallerNode& n, const std::string& extra = "", int ballMs = 0) {
  n.WriteFile("LNROLL.CTL",
              "SYSOPFIRST Demo\r\nBBSNAME Lanes\r\nBBSTYPE DOORSYS\r\nCHARSET CP437\r\nGAMES 2\r\n"
              "STRAIGHT Y\r\n" +
                  extra);
  SetPauses(n.door(), 0, ballMs, 0);
  n.WriteFile("DOOR.SYS", DoorSys(kCallerName));
}

void ToPlacement(SocketCallerNode& n) {
  ASSERT_TRUE(n.Start());
  ASSERT_TRUE(n.WaitForText("Make Selection")) << n.door().ScreenText();
  n.Type("s");
  ASSERT_TRUE(n.WaitForText("Player Information")) << n.door().ScreenText();
  ASSERT_TRUE(n.WaitUntil([&] { return n.door().screen().At(22, 11).glyph == 'O'; }, 10000));
}

// lnrmon in a terminal of its own, on the node's game directory.
bool StartMonitor(PtyDoor& mon, SocketCallerNode& n, std::vector<std::string> args) {
  args.insert(args.begin(), {"-d", n.door().Dir()});
  return mon.Start(args, BinaryPath("lnrmon"));
}

// Both sides pumped until `done`.
template <typename Done>
bool Until(SocketCallerNode& n, std::initializer_list<PtyDoor*> monitors, Done done, int timeoutMs = 10000) {
  return n.WaitUntil(
      [&] {
        for (PtyDoor* m : monitors) m->ReadWaiting();
        return done();
      },
      timeoutMs);
}

// What the caller's terminal shows, from the bytes the door sent.
Screen CallerScreen(const SocketCallerNode& n) {
  Console con;
  AnsiState ansi;
  AnsiWrite(ansi, con, n.Received());
  return con.screen;
}

std::string Differences(const Screen& a, const Screen& b, int lastRow) {
  std::string out;
  for (int r = 1; r <= lastRow; ++r)
    if (a.RowText(r) != b.RowText(r) || a.AttrText(r) != b.AttrText(r))
      out += "row " + std::to_string(r) + ":\n  " + a.RowText(r) + "\n  " + b.RowText(r) + "\n";
  return out;
}

TEST(MonitorE2E, ShowsTheLocalScreenCellForCellAndF10EjectsWithTheRecordSaved) {
  SocketCallerNode n;
  PrepareNode(n);
  // A socket file left by a door that was killed: the new door takes the name over.
  {
    int fd = test::BindUnix(n.door().Dir() + "/LNROLL1.MON");
    ASSERT_GE(fd, 0);
    close(fd);
  }
  ToPlacement(n);
  ASSERT_FALSE(HasFatalFailure());
  struct stat st {};
  ASSERT_EQ(stat((n.door().Dir() + "/LNROLL1.MON").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u);

  PtyDoor mon;
  ASSERT_TRUE(StartMonitor(mon, n, {"-n", "1"}));
  // The status row's clock moves every second: the screens are equal between two ticks.
  ASSERT_TRUE(Until(n, {&mon}, [&] { return mon.screen() == n.door().screen(); }))
      << Differences(mon.screen(), n.door().screen(), 25);
  EXPECT_NE(mon.Row(25).find("Node 1"), std::string::npos) << "the status row comes along: " << mon.Row(25);
  const Screen caller = CallerScreen(n);
  EXPECT_EQ(Differences(mon.screen(), caller, 24), "") << "the caller's rows 1-24 are the monitor's";

  // A ball thrown by the caller: the monitor follows the animation to its end.
  n.Type("5");
  ASSERT_TRUE(n.WaitUntil([&] { return n.door().screen().At(3, 25).glyph != ' '; }, 10000)) << n.door().ScreenText();
  ASSERT_TRUE(Until(n, {&mon}, [&] { return mon.screen() == n.door().screen(); }))
      << Differences(mon.screen(), n.door().screen(), 25);

  mon.Type(kF10);
  ASSERT_TRUE(n.WaitForCallerBytes("The SYSOP has terminated the game and is returning you to the BBS!"));
  EXPECT_EQ(n.TimeToExit() >= 0, true);
  EXPECT_EQ(n.ExitCode(), 0);
  auto record = n.Player(kCallerName);
  ASSERT_TRUE(record.has_value()) << "the record is saved on the eject";
  EXPECT_EQ(record->Balls, 1);
  ASSERT_TRUE(mon.WaitForText("the visit ended")) << mon.ScreenText();
  EXPECT_TRUE(mon.WaitForText("the sysop ejected the caller")) << mon.ScreenText();
  EXPECT_TRUE(mon.WaitForText("No node is running here.")) << "back at the list: " << mon.ScreenText();
  EXPECT_FALSE(std::filesystem::exists(n.door().Dir() + "/LNROLL1.MON")) << "the socket file goes with the door";
  mon.Type("q");
  EXPECT_EQ(mon.WaitForExit(), 0);
}

TEST(MonitorE2E, AChatFromTheMonitorReachesTheCallerWhileASecondMonitorWatches) {
  SocketCallerNode n;
  PrepareNode(n);
  ToPlacement(n);
  ASSERT_FALSE(HasFatalFailure());
  PtyDoor sysop, second;
  ASSERT_TRUE(StartMonitor(sysop, n, {}));
  ASSERT_TRUE(sysop.WaitForText(kCallerName)) << "the list names the caller: " << sysop.ScreenText();
  EXPECT_TRUE(sysop.WaitForText("game, frame 1")) << sysop.ScreenText();
  sysop.Type("\r");
  ASSERT_TRUE(StartMonitor(second, n, {"-n", "1", "-r"}));
  ASSERT_TRUE(Until(n, {&sysop, &second}, [&] {
    return sysop.screen() == n.door().screen() && second.screen() == n.door().screen();
  })) << Differences(second.screen(), n.door().screen(), 25);

  sysop.Type(kF2);
  ASSERT_TRUE(n.WaitForCallerBytes("The Pin Boy wants to chat with you."));
  sysop.Type("hi from the desk");
  second.Type("zzz");  // read-only: never typed
  ASSERT_TRUE(Until(n, {&sysop, &second}, [&] {
    return CallerScreen(n).RowText(20).starts_with("\xAFhi from the desk");
  })) << CallerScreen(n).RowText(20);
  EXPECT_EQ(CallerScreen(n).At(20, 2).attr, MakeAttr(11, 0)) << "the sysop's colour in the chat";
  ASSERT_TRUE(Until(n, {&sysop, &second}, [&] { return second.Row(20).starts_with("\xAFhi from the desk  "); }))
      << second.Row(20);
  n.Type("hello");
  ASSERT_TRUE(Until(n, {&sysop, &second}, [&] { return sysop.ScreenText().find("hello") != std::string::npos; }));
  sysop.Type("\x1b");
  ASSERT_TRUE(
      Until(n, {&sysop, &second}, [&] { return n.door().ScreenText().find("The Pin Boy") == std::string::npos; }));

  // Both watching, as the list says; the second one leaves with the detach key.
  PtyDoor lister;
  ASSERT_TRUE(StartMonitor(lister, n, {"-l"}));
  ASSERT_EQ(lister.WaitForExit(), 0);
  EXPECT_NE(lister.ScreenText().find(kCallerName), std::string::npos) << lister.ScreenText();
  second.Type(kDetach);
  ASSERT_TRUE(second.WaitForText("Left Node 1; the caller plays on.")) << second.ScreenText();

  n.HangUp();
  ASSERT_TRUE(sysop.WaitForText("the caller hung up")) << sysop.ScreenText();
  EXPECT_FALSE(std::filesystem::exists(n.door().Dir() + "/LNROLL1.MON")) << "the socket file goes on a hang-up too";
}

// Milliseconds from the caller's throw to the next ball waiting on the approach.
int ThrowTime(SocketCallerNode& n, std::initializer_list<PtyDoor*> monitors, const std::function<void()>& midway = {}) {
  auto start = std::chrono::steady_clock::now();
  size_t from = n.Received().size();
  n.Type("5");
  if (midway) {
    n.WaitForCallerBytes("\x1b[20;", from, 2000);  // the ball is rolling
    midway();
  }
  // The next ball is placed: the approach shows it again once the lane is cleaned.
  bool back = Until(
      n, monitors,
      [&] {
        return n.Received().size() > from && n.door().screen().At(22, 11).glyph == 'O' &&
               n.door().ScreenText().find("Player Information") != std::string::npos &&
               std::chrono::steady_clock::now() - start > std::chrono::milliseconds(50);
      },
      20000);
  EXPECT_TRUE(back) << n.door().ScreenText();
  return static_cast<int>(
      std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start).count());
}

TEST(MonitorE2E, AHungOrKilledMonitorLeavesTheCallersTimingAlone) {
  SocketCallerNode n;
  PrepareNode(n, "", 15);
  ToPlacement(n);
  ASSERT_FALSE(HasFatalFailure());
  const int alone = ThrowTime(n, {});

  PtyDoor mon;
  ASSERT_TRUE(StartMonitor(mon, n, {"-n", "1"}));
  ASSERT_TRUE(Until(n, {&mon}, [&] { return mon.screen() == n.door().screen(); }));
  const int watched = ThrowTime(n, {&mon});
  // A monitor that hangs: it reads nothing while the caller throws.
  mon.Signal(SIGSTOP);
  const int hung = ThrowTime(n, {});
  // Killed in the middle of a frame.
  mon.Signal(SIGCONT);
  const int killed = ThrowTime(n, {}, [&] { mon.Signal(SIGKILL); });
  EXPECT_EQ(mon.WaitForExit(), 128 + SIGKILL);
  const int slack = std::max(300, alone / 2);
  RecordProperty("throw_ms", std::to_string(alone) + " alone, " + std::to_string(watched) + " watched, " +
                                 std::to_string(hung) + " hung, " + std::to_string(killed) + " killed");
  EXPECT_LE(watched, alone + slack) << "alone " << alone << " ms";
  EXPECT_LE(hung, alone + slack) << "alone " << alone << " ms";
  EXPECT_LE(killed, alone + slack) << "alone " << alone << " ms";
  // The door plays on, and a new monitor is served.
  PtyDoor again;
  ASSERT_TRUE(StartMonitor(again, n, {"-n", "1"}));
  EXPECT_TRUE(Until(n, {&again}, [&] { return again.screen() == n.door().screen(); }));
}

// Connects as another user (uid and gid 65534) in a child; the child's exit code says what
// happened: 10 connect refused by the file's mode, 20 the door refused by credentials,
// 30 served (a fault), 40 anything else.
int ConnectAsAnotherUser(const std::string& path) {
  pid_t pid = fork();
  if (pid == 0) {
    if (setgroups(0, nullptr) != 0 || setgid(65534) != 0 || setuid(65534) != 0) _exit(41);
    int fd = test::ConnectUnix(path);
    if (fd < 0) _exit(errno == EACCES ? 10 : 42);
    std::string hello = monitor::Encode(monitor::Hello{monitor::kProtocolVersion, monitor::HelloMode::Watch});
    if (write(fd, hello.data(), hello.size()) < 0) _exit(20);  // already closed on us
    monitor::FrameReader reader;
    char buf[4096];
    ssize_t got;
    while ((got = read(fd, buf, sizeof buf)) > 0) {
      reader.Feed(std::string_view(buf, static_cast<size_t>(got)));
      while (auto m = reader.Next()) {
        if (std::holds_alternative<monitor::Refused>(*m)) _exit(20);
        if (std::holds_alternative<monitor::NodeInfo>(*m) || std::holds_alternative<monitor::Cells>(*m)) _exit(30);
      }
    }
    _exit(40);
  }
  int status = 0;
  waitpid(pid, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

TEST(MonitorE2E, APeerOfAnotherUserIsRefused) {
  if (geteuid() != 0)
    GTEST_SKIP() << "needs root to connect as another user; the credential check itself is covered by "
                    "tests_door (MonitorWatchers) with a faked peer";
  SocketCallerNode n;
  PrepareNode(n);
  ASSERT_TRUE(n.Start());
  ASSERT_TRUE(n.WaitForText("Make Selection")) << n.door().ScreenText();
  chmod(n.door().Dir().c_str(), 0755);  // the directory is open; the socket file is not
  const std::string path = n.door().Dir() + "/LNROLL1.MON";
  EXPECT_EQ(ConnectAsAnotherUser(path), 10) << "the file's mode 0600 keeps another user out";
  // Even with the file opened up by mistake, the door checks who is at the other end.
  ASSERT_EQ(chmod(path.c_str(), 0666), 0);
  EXPECT_EQ(ConnectAsAnotherUser(path), 20) << "the door refuses another user's peer";
  auto log = n.door().ReadFile("LNROLL1.LOG");
  ASSERT_TRUE(log.has_value());
  EXPECT_NE(log->find("monitor: refused user 65534"), std::string::npos) << *log;
  n.Type("h");
  EXPECT_TRUE(n.WaitForText("Players in Game")) << "the caller was not disturbed";
}

// Another user (nobody) connecting to the socket again and again for ms milliseconds; the
// connections made.
int ConnectLoopAsAnotherUser(const std::string& path, int ms) {
  int counted[2];
  if (pipe(counted) != 0) return -1;
  pid_t pid = fork();
  if (pid == 0) {
    close(counted[0]);
    if (setgroups(0, nullptr) != 0 || setgid(65534) != 0 || setuid(65534) != 0) _exit(1);
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    int made = 0;
    while (std::chrono::steady_clock::now() < end) {
      // A resting door's queue fills: the connect then fails at once, and is tried again.
      int fd = test::ConnectUnix(path, SOCK_NONBLOCK);
      if (fd >= 0) {
        ++made;
        close(fd);
      }
    }
    _exit(write(counted[1], &made, sizeof made) == sizeof made ? 0 : 1);
  }
  close(counted[1]);
  int made = -1;
  if (read(counted[0], &made, sizeof made) != sizeof made) made = -1;
  close(counted[0]);
  waitpid(pid, nullptr, 0);
  return made;
}

size_t Count(const std::string& text, const std::string& what) {
  size_t n = 0;
  for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
  return n;
}

TEST(MonitorE2E, AnotherUserConnectingInALoopIsCountedInTheLogAndTheCallerPlaysOn) {
  if (geteuid() != 0) GTEST_SKIP() << "needs root to connect as another user";
  SocketCallerNode n;
  PrepareNode(n);
  ASSERT_TRUE(n.Start());
  ASSERT_TRUE(n.WaitForText("Make Selection")) << n.door().ScreenText();
  chmod(n.door().Dir().c_str(), 0755);
  const std::string path = n.door().Dir() + "/LNROLL1.MON";
  ASSERT_EQ(chmod(path.c_str(), 0666), 0);  // opened up by hand
  const int made = ConnectLoopAsAnotherUser(path, 1500);
  EXPECT_GT(made, 8) << "the loop ran";
  n.Type("h");
  EXPECT_TRUE(n.WaitForText("Players in Game")) << "the caller is served";
  auto log = n.door().ReadFile("LNROLL1.LOG");
  ASSERT_TRUE(log.has_value());
  EXPECT_EQ(Count(*log, "monitor: refused user 65534"), 1u) << "one line, not one per connection:\n" << *log;
  // The count of the rest is written when its minute is over, or when the visit ends.
  n.HangUp();
  log = n.door().ReadFile("LNROLL1.LOG");
  ASSERT_TRUE(log.has_value());
  EXPECT_EQ(Count(*log, "monitor: refused user 65534"), 1u) << *log;
  // Those the door had taken from its queue by then, each counted once.
  const std::string counted = "monitor: refused ";
  const size_t at = log->find(counted, log->find("monitor: refused user 65534") + 1);
  ASSERT_NE(at, std::string::npos) << *log;
  const int more = std::atoi(log->c_str() + at + counted.size());
  EXPECT_NE(log->find(" more connections of other users in 60 s (the last of user 65534)", at), std::string::npos)
      << *log;
  EXPECT_GE(more, 1);
  EXPECT_LE(more, made - 1) << *log;
  EXPECT_LT(log->size(), 4096u);
}

TEST(MonitorE2E, SilentClientsInEverySlotLeaveTheListAnsweredAndAreClosed) {
  SocketCallerNode n;
  PrepareNode(n);
  ASSERT_TRUE(n.Start());
  ASSERT_TRUE(n.WaitForText("Make Selection")) << n.door().ScreenText();
  const std::string path = n.door().Dir() + "/LNROLL1.MON";
  std::vector<int> silent;
  for (int i = 0; i < 8; ++i) {
    silent.push_back(test::ConnectUnix(path));  // and never a word
    ASSERT_GE(silent.back(), 0);
  }
  const auto start = std::chrono::steady_clock::now();
  PtyDoor lister;
  ASSERT_TRUE(StartMonitor(lister, n, {"-l"}));
  ASSERT_EQ(lister.WaitForExit(5000), 0) << "lnrmon -l returns: " << lister.ScreenText();
  EXPECT_NE(lister.ScreenText().find("busy: too many monitors"), std::string::npos)
      << "the ninth is told busy: " << lister.ScreenText();
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(2)) << "told, not timed out";
  // A few seconds without a Hello: the door closes them, and the list is served again.
  for (int fd : silent) {
    pollfd p{fd, POLLIN, 0};
    EXPECT_EQ(poll(&p, 1, 6000), 1);
    char b;
    EXPECT_EQ(read(fd, &b, 1), 0) << "closed by the door";
    close(fd);
  }
  PtyDoor again;
  ASSERT_TRUE(StartMonitor(again, n, {"-l"}));
  ASSERT_EQ(again.WaitForExit(5000), 0);
  EXPECT_NE(again.ScreenText().find(kCallerName), std::string::npos) << again.ScreenText();
}

TEST(MonitorE2E, ASecondDoorOfTheNodeNumberBesideAPeerThatTakesNoConnectionDoesNotHang) {
  SocketCallerNode n;
  PrepareNode(n);
  // At the node's socket: a listener that accepts nobody, its queue full.
  const std::string path = n.door().Dir() + "/LNROLL1.MON";
  int holder = test::BindUnix(path);
  ASSERT_EQ(listen(holder, 0), 0);
  std::vector<int> queued;
  for (int i = 0; i < 16; ++i) {
    int fd = test::ConnectUnix(path, SOCK_NONBLOCK);
    if (fd < 0) {
      EXPECT_EQ(errno, EAGAIN) << "the queue is full";
      break;
    }
    queued.push_back(fd);
  }
  ASSERT_TRUE(n.Start());
  ASSERT_TRUE(n.WaitForText("Make Selection", 5000)) << "the first screen comes: " << n.door().ScreenText();
  auto log = n.door().ReadFile("LNROLL1.LOG");
  ASSERT_TRUE(log.has_value());
  EXPECT_NE(log->find("monitor: off, another door serves"), std::string::npos) << *log;
  // lnrmon asks that socket too, and gives up in time.
  PtyDoor lister;
  ASSERT_TRUE(StartMonitor(lister, n, {"-l"}));
  ASSERT_EQ(lister.WaitForExit(5000), 0) << lister.ScreenText();
  EXPECT_NE(lister.ScreenText().find("busy (takes no connection)"), std::string::npos) << lister.ScreenText();
  PtyDoor watcher;
  ASSERT_TRUE(StartMonitor(watcher, n, {"-n", "1"}));
  EXPECT_TRUE(watcher.WaitForText("Node 1 takes no connection", 5000)) << watcher.ScreenText();
  watcher.Type("q");
  EXPECT_EQ(watcher.WaitForExit(5000), 0);
  // Room in the queue, but nobody answers: the watch gives up too.
  for (int fd : queued) close(fd);
  close(holder);
  ASSERT_EQ(unlink(path.c_str()), 0);
  holder = test::BindUnix(path);
  ASSERT_EQ(listen(holder, 8), 0);
  PtyDoor unanswered;
  ASSERT_TRUE(StartMonitor(unanswered, n, {"-n", "1"}));
  EXPECT_TRUE(unanswered.WaitForText("Node 1 does not answer", 5000)) << unanswered.ScreenText();
  unanswered.Type("q");
  EXPECT_EQ(unanswered.WaitForExit(5000), 0);
  close(holder);
}

// A caller on stdin/stdout (a board's pty), the door headless: the monitor is its only screen.
TEST(MonitorE2E, ACallerOnStdioIsWatchedAndEjected) {
  PtyDoor caller(PtyStream::Caller);
  caller.WriteFile("LNROLL.CTL", "SYSOPFIRST Demo\r\nBBSNAME Lanes\r\nBBSTYPE DOORSYS\r\nFOSSIL\r\nCHARSET CP437\r\n");
  SetPauses(caller, 0, 0, 0);
  caller.WriteFile("DOOR.SYS", DoorSys(kCallerName));
  ASSERT_TRUE(caller.Start({}));
  ASSERT_TRUE(caller.WaitForText("Make Selection")) << caller.ScreenText();
  PtyDoor mon;
  ASSERT_TRUE(mon.Start({"-d", caller.Dir(), "-n", "1"}, BinaryPath("lnrmon")));
  const auto same = [&] {
    for (int r = 1; r <= 24; ++r)
      if (mon.Row(r) != caller.Row(r)) return false;
    return true;
  };
  for (int i = 0; i < 400 && !same(); ++i) {
    caller.ReadWaiting();
    mon.Settle(20);
  }
  ASSERT_TRUE(same()) << mon.ScreenText() << "\n" << caller.ScreenText();
  EXPECT_NE(mon.Row(25).find("Node 1"), std::string::npos) << mon.Row(25);
  mon.Type(kF10);
  ASSERT_TRUE(caller.WaitForText("The SYSOP has terminated the game")) << caller.ScreenText();
  EXPECT_EQ(caller.WaitForExit(), 0);
  EXPECT_TRUE(mon.WaitForText("the sysop ejected the caller")) << mon.ScreenText();
}

TEST(MonitorE2E, MonitorOffMakesNoSocket) {
  SocketCallerNode n;
  PrepareNode(n, "MONITOR OFF\r\n");
  ASSERT_TRUE(n.Start());
  ASSERT_TRUE(n.WaitForText("Make Selection")) << n.door().ScreenText();
  EXPECT_FALSE(std::filesystem::exists(n.door().Dir() + "/LNROLL1.MON"));
  PtyDoor mon;
  ASSERT_TRUE(StartMonitor(mon, n, {"-n", "1"}));
  EXPECT_TRUE(mon.WaitForText("Node 1 is not running here.")) << mon.ScreenText();
}

}  // namespace
}  // namespace lnr::e2e
