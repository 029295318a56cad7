// The caller's channel of the node's socket: another caller's door sees rows 1-24 and never
// row 25, can never type a key, is told the bowler's shown name (never the real one), cheers
// once a frame and a few at a time, is refused where watching is off or the bowler bowls
// alone, skips to a whole screen when slow and is dropped when stuck; the watcher's client and
// the question to every node of the directory.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <memory>
#include <thread>

#include "door/control_file.h"
#include "door/door_config.h"
#include "door/monitor/monitor_server.h"
#include "door/monitor/watch_channel.h"
#include "door/monitor/watch_client.h"
#include "door/sysop_log.h"
#include "support/scratch_dir.h"
#include "support/unix_socket.h"

namespace lnr {
namespace {

using namespace monitor;

// Row 25 is the status line's, outside the console's window: written cell by cell.
void PutStatus(Console& con, int col, const std::string& text) {
  for (size_t i = 0; i < text.size(); ++i)
    con.screen.At(25, col + static_cast<int>(i)).glyph = static_cast<uint8_t>(text[i]);
}

TEST(WatchChannel, TheCallersViewHasNoRow25NorBells) {
  Console con;
  ConsoleGotoXY(con, 1, 1);
  ConsolePutText(con, "top");
  ConsoleGotoXY(con, 1, 24);
  ConsolePutText(con, "row 24");
  PutStatus(con, 1, "ZED LANE  status line  59:60");
  con.screen.cursorRow = 25;
  con.bells = 3;
  const Console view = CallerView(con);
  for (int row = 1; row <= 24; ++row) EXPECT_EQ(view.screen.RowText(row), con.screen.RowText(row)) << row;
  EXPECT_EQ(view.screen.RowText(25), std::string(80, ' '));
  EXPECT_FALSE(view.screen.cursorVisible) << "the cursor on row 25 is not shown";
  EXPECT_EQ(view.bells, 0u);
  ConsoleGotoXY(con, 5, 10);
  EXPECT_TRUE(CallerView(con).screen.cursorVisible);
}

TEST(WatchChannel, CheersAreCleanedAndCutAsTheBanterCutsItsLines) {
  struct Case {
    const char* name;
    Cheer in;
    std::optional<Cheer> out;
  };
  const std::string longName(25, 'N');
  const Case cases[] = {
      {"as typed", {"Al", "Go Zed!"}, Cheer{"Al", "Go Zed!"}},
      {"control bytes dropped", {"A\x1b[2Jl", "Go\x07 \x1b[31mZed"}, Cheer{"A[2Jl", "Go [31mZed"}},
      {"blank text is no cheer", {"Al", "   "}, std::nullopt},
      {"nothing left once cleaned", {"Al", "\x01\x02"}, std::nullopt},
      {"text cut to the line with the name", {"Al", std::string(90, 'x')}, Cheer{"Al", std::string(74, 'x')}},
      {"name cut to 20", {longName, "hi"}, Cheer{std::string(20, 'N'), "hi"}},
  };
  for (const Case& c : cases) EXPECT_EQ(CleanCheer(c.in), c.out) << c.name;
  EXPECT_EQ(CheerRoom("Zed"), 73u);
  EXPECT_EQ(CheerRoom(std::string(30, 'x')), 56u) << "a name counts up to its 20 shown";
}

TEST(WatchChannel, TheGateTakesOneCheerAFramePerWatcherAndFewOverall) {
  CheerGate gate(CheerLimits{3, 10000, 2});
  std::optional<std::string> a, b, c, d;
  struct Step {
    const char* name;
    std::optional<std::string>* watcher;
    const char* activity;
    int64_t at;
    size_t waiting;
    CheerVerdict verdict;
  };
  const Step steps[] = {
      {"a's first", &a, "game, frame 1", 0, 0, CheerVerdict::Taken},
      {"a again in the frame", &a, "game, frame 1", 100, 0, CheerVerdict::SameFrame},
      {"b in the same frame", &b, "game, frame 1", 200, 0, CheerVerdict::Taken},
      {"a after a visit to the banter, same frame", &a, "game, frame 1", 300, 0, CheerVerdict::SameFrame},
      {"too many waiting to be shown", &c, "game, frame 1", 400, 2, CheerVerdict::Crowded},
      {"c once they are shown", &c, "game, frame 1", 500, 0, CheerVerdict::Taken},
      {"a fourth in the window", &a, "game, frame 2", 600, 0, CheerVerdict::Crowded},
      {"the window has passed", &a, "game, frame 2", 10000, 0, CheerVerdict::Taken},
      {"still three in the window", &d, "game, frame 2", 10001, 0, CheerVerdict::Crowded},
      {"a refused one is not counted as cheered", &d, "game, frame 2", 10200, 0, CheerVerdict::Taken},
  };
  for (const Step& s : steps) EXPECT_EQ(gate.Offer(*s.watcher, s.activity, s.at, s.waiting), s.verdict) << s.name;
  EXPECT_EQ(a, "game, frame 2");
}

// One end of a socketpair as another caller's door.
class CallerPeer {
 public:
  CallerPeer(MonitorServer& server, HelloMode mode) : server_(server) {
    int sv[2];
    EXPECT_EQ(socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, sv), 0);
    fd_ = sv[0];
    fcntl(fd_, F_SETFL, O_NONBLOCK);
    server.Adopt(MonitorConnection::FromNative(sv[1]), MonitorPeer{1, std::to_string(geteuid()), true});
    Send(Hello{kProtocolVersion, mode});
  }
  ~CallerPeer() {
    if (fd_ >= 0) close(fd_);
  }
  int fd() const { return fd_; }
  void Send(const Message& m) {
    const std::string b = Encode(m);
    send(fd_, b.data(), b.size(), MSG_NOSIGNAL);
    server_.ServeNow();
  }
  // Reads what came; the screen's frames applied to `seen`.
  std::vector<Message> Read() {
    char buf[65536];
    ssize_t n;
    while ((n = read(fd_, buf, sizeof buf)) > 0) reader_.Feed(std::string_view(buf, static_cast<size_t>(n)));
    closed_ = n == 0;
    std::vector<Message> out;
    while (auto m = reader_.Next()) {
      if (auto* cells = std::get_if<Cells>(&*m)) {
        for (const CellRun& run : cells->runs) maxRow = std::max<int>(maxRow, run.row);
        ApplyCells(*cells, seen);
      }
      out.push_back(*m);
    }
    EXPECT_FALSE(reader_.Broken());
    return out;
  }
  bool Closed() {
    Read();
    return closed_;
  }
  Console seen;
  int maxRow = 0;

 private:
  MonitorServer& server_;
  int fd_ = -1;
  FrameReader reader_;
  bool closed_ = false;
};

template <typename T>
size_t Count(const std::vector<Message>& ms) {
  return static_cast<size_t>(
      std::count_if(ms.begin(), ms.end(), [](const Message& m) { return std::holds_alternative<T>(m); }));
}

struct Bowler {
  int64_t nowMs = 0;
  std::string activity = "game, frame 1";
  MonitorServer server{[] {
                         NodeInfo info;
                         info.caller = "ZED LANE";
                         return info;
                       },
                       [this] { return nowMs; }};
  Console con;
  Bowler() {
    SetSyslogEnabled(false);
    server.lane = [this] { return LaneInfo{2, 14, 0, "Zed", activity}; };
    ConsolePutText(con, "Frame 1");
    PutStatus(con, 1, "ZED LANE   LaNeRoLLeR - Node 2   59:60");
    server.Present(con);
  }
};

TEST(WatchChannel, AWatchingCallerGetsRows1To24AndTheShownNameAndCanNeverType) {
  Bowler b;
  CallerPeer caller(b.server, HelloMode::CallerWatch);
  auto got = caller.Read();
  EXPECT_EQ(Count<NodeInfo>(got), 0u) << "no sysop's information: the real name stays here";
  ASSERT_EQ(Count<LaneInfo>(got), 1u);
  const LaneInfo lane = std::get<LaneInfo>(got[0]);
  EXPECT_EQ(lane.name, "Zed");
  EXPECT_EQ(lane.watchers, 1u);
  EXPECT_EQ(caller.seen.screen.RowText(1).substr(0, 7), "Frame 1");
  EXPECT_EQ(b.server.CallerWatchers(), 1u);

  // Row 25 changes every second; a caller is never sent it.
  for (int second = 0; second < 5; ++second) {
    PutStatus(b.con, 75, std::to_string(50 - second));
    ConsoleGotoXY(b.con, 10 + second, 12);
    ConsolePutText(b.con, "o");
    b.server.Present(b.con);
  }
  caller.Read();
  EXPECT_LE(caller.maxRow, 24);
  EXPECT_EQ(caller.seen.screen.RowText(25), std::string(80, ' '));
  for (int row = 1; row <= 24; ++row) EXPECT_EQ(caller.seen.screen.RowText(row), b.con.screen.RowText(row)) << row;

  // A sysop watching beside it still sees the status line.
  CallerPeer sysop(b.server, HelloMode::Watch);
  sysop.Read();
  EXPECT_EQ(sysop.seen.screen.RowText(25), b.con.screen.RowText(25));

  // Keys from a caller's channel: none reaches the sysop's keys, and the channel is closed.
  caller.Send(monitor::Keys{std::string("\0D", 2)});  // F10, the sysop's eject
  EXPECT_TRUE(b.server.Keys().empty());
  EXPECT_TRUE(caller.Closed());
  EXPECT_EQ(b.server.CallerWatchers(), 0u);
  EXPECT_EQ(b.server.Watchers(), 1u) << "the sysop's watch goes on";
}

TEST(WatchChannel, CheersReachTheBowlerOnceAFrameFromEachWatcher) {
  Bowler b;
  CallerPeer al(b.server, HelloMode::CallerWatch), bo(b.server, HelloMode::CallerWatch);
  al.Send(Cheer{"Al", "Go\x1b[2J Zed!"});
  al.Send(Cheer{"Al", "again"});
  bo.Send(Cheer{"Bo", "Nice"});
  ASSERT_EQ(b.server.Cheers().size(), 2u);
  EXPECT_EQ(b.server.Cheers()[0], (Cheer{"Al", "Go[2J Zed!"}));
  EXPECT_EQ(b.server.Cheers()[1], (Cheer{"Bo", "Nice"}));
  b.server.Cheers().clear();
  // The next frame: each may cheer again, and is told what the bowler does now.
  b.activity = "game, frame 2";
  b.server.Present(b.con);
  auto got = al.Read();
  ASSERT_EQ(Count<LaneInfo>(got), 2u) << "the lane again when it changes";
  al.Send(Cheer{"Al", "Strike!"});
  EXPECT_EQ(b.server.Cheers().size(), 1u);
  // A sysop's channel has no cheers.
  CallerPeer sysop(b.server, HelloMode::Watch);
  sysop.Send(Cheer{"Sysop", "hi"});
  EXPECT_EQ(b.server.Cheers().size(), 1u);
  // A watcher sending without end is read a bounded amount a second.
  std::string flood;
  for (int i = 0; i < 200; ++i) flood += Encode(Cheer{"Bo", std::string(70, 'x')});
  send(bo.fd(), flood.data(), flood.size(), MSG_NOSIGNAL);
  for (int round = 0; round < 50; ++round) b.server.ServeNow();
  EXPECT_EQ(b.server.Cheers().size(), 2u) << "one from Bo in this frame, the rest never taken";
}

// A cheer belongs to the frame it was sent in: none is taken away from the lanes, one still
// waiting when the frame is over is never shown, the banter wall looked at from the approach
// keeps the frame, and each watcher may cheer again in the next game's frame of the same number.
TEST(WatchChannel, ACheerWaitsOnlyWithinTheFrameItWasSentIn) {
  EXPECT_EQ(CheerFrame("", "game, frame 3"), "game, frame 3");
  EXPECT_EQ(CheerFrame("game, frame 3", "banter"), "game, frame 3");
  for (const char* away : {"main menu", "standings", "end of game", "replay, frame 3", "instructions", "watching"})
    EXPECT_EQ(CheerFrame("game, frame 3", away), "") << away;

  Bowler b;
  CallerPeer al(b.server, HelloMode::CallerWatch), bo(b.server, HelloMode::CallerWatch);
  struct Step {
    const char* name;
    const char* activity;  // what the bowler does now
    CallerPeer* cheers;    // who cheers then (nobody: the bowler only moves on)
    size_t waiting;        // cheers waiting to be shown afterwards
  } steps[] = {
      {"at the menu", "main menu", &al, 0},
      {"at the standings", "standings", &bo, 0},
      {"in a frame", "game, frame 1", &al, 1},
      {"the frame is over", "game, frame 2", nullptr, 0},
      {"sent in frame 2", "game, frame 2", &bo, 1},
      {"a look at the banter wall", "banter", nullptr, 1},
      {"sent from the banter wall", "banter", &al, 2},
      {"back at the approach", "game, frame 2", nullptr, 2},
      {"the game is over", "end of game", nullptr, 0},
      {"a replay", "replay, frame 4", &bo, 0},
      {"the next game's frame 1", "game, frame 1", &al, 1},
  };
  for (const Step& s : steps) {
    b.nowMs += 10000;  // the gate's count of the last seconds is no part of this
    b.activity = s.activity;
    b.server.FollowActivity(s.activity);
    if (s.cheers) s.cheers->Send(Cheer{s.cheers == &al ? "Al" : "Bo", s.name});
    EXPECT_EQ(b.server.Cheers().size(), s.waiting) << s.name;
  }
  // Without being told of the change first, the cheer's own look at the lane drops the old ones.
  b.nowMs += 10000;
  b.activity = "game, frame 2";
  bo.Send(Cheer{"Bo", "late news"});
  ASSERT_EQ(b.server.Cheers().size(), 1u);
  EXPECT_EQ(b.server.Cheers()[0].text, "late news");
}

// While the sysop chats with the bowler, the callers watching keep the screen from before the
// chat with one line that says why, a caller arriving meanwhile gets the same, and all get the
// whole screen back when it ends; the sysop's watcher sees the chat as it is.
TEST(WatchChannel, ASysopsChatIsKeptFromTheWatchingCallers) {
  Bowler b;
  CallerPeer al(b.server, HelloMode::CallerWatch), sysop(b.server, HelloMode::Watch);
  al.Read();
  sysop.Read();
  const Console before = b.con;
  b.server.HoldCallers(b.con);
  ConsoleGotoXY(b.con, 1, 19);
  ConsolePutText(b.con, " The Pin Boy wants to chat with you. secret");
  b.server.Present(b.con);
  CallerPeer bo(b.server, HelloMode::CallerWatch);
  al.Read();
  bo.Read();
  sysop.Read();
  EXPECT_NE(sysop.seen.screen.RowText(19).find("secret"), std::string::npos);
  for (CallerPeer* caller : {&al, &bo}) {
    for (int row = 1; row <= 23; ++row) EXPECT_EQ(caller->seen.screen.RowText(row), before.screen.RowText(row)) << row;
    EXPECT_EQ(caller->seen.screen.RowText(24).substr(0, 38), " The bowler is talking with the sysop.");
  }
  b.server.ReleaseCallers(b.con);
  for (CallerPeer* caller : {&al, &bo}) {
    caller->Read();
    for (int row = 1; row <= 24; ++row) EXPECT_EQ(caller->seen.screen.RowText(row), b.con.screen.RowText(row)) << row;
  }
}

TEST(WatchChannel, ListsRefusalsAndTheBowlerBowlingAlone) {
  Bowler b;
  CallerPeer list(b.server, HelloMode::CallerList);
  auto got = list.Read();
  EXPECT_EQ(Count<LaneInfo>(got), 1u);
  EXPECT_EQ(Count<Cells>(got), 0u) << "a list question gets no screen";
  EXPECT_TRUE(list.Closed());

  CallerPeer watching(b.server, HelloMode::CallerWatch);
  CallerPeer sysop(b.server, HelloMode::ReadOnly);
  watching.Read();
  b.server.ShutOutCallers();
  got = watching.Read();
  ASSERT_EQ(Count<End>(got), 1u);
  EXPECT_TRUE(watching.Closed());
  CallerPeer late(b.server, HelloMode::CallerWatch);
  got = late.Read();
  ASSERT_EQ(Count<Refused>(got), 1u);
  EXPECT_NE(std::get<Refused>(got[0]).reason.find("alone"), std::string::npos);
  EXPECT_EQ(Count<Cells>(got), 0u);
  EXPECT_EQ(b.server.Watchers(), 1u) << "the sysop is not shut out";

  Bowler off;
  off.server.callersAllowed = false;  // WATCHING OFF
  CallerPeer refused(off.server, HelloMode::CallerList);
  got = refused.Read();
  ASSERT_EQ(Count<Refused>(got), 1u);
  EXPECT_NE(std::get<Refused>(got[0]).reason.find("off"), std::string::npos);
}

TEST(WatchChannel, CallersHaveSlotsOfTheirOwnAndASlowOneSkipsToAWholeScreen) {
  Bowler b;
  b.server.stuckMs = 5000;
  std::vector<std::unique_ptr<CallerPeer>> callers;
  for (size_t i = 0; i < MonitorServer::kCallerWatchers; ++i)
    callers.push_back(std::make_unique<CallerPeer>(b.server, HelloMode::CallerWatch));
  EXPECT_EQ(b.server.CallerWatchers(), MonitorServer::kCallerWatchers);
  CallerPeer ninth(b.server, HelloMode::CallerWatch);
  EXPECT_EQ(Count<Refused>(ninth.Read()), 1u);
  CallerPeer sysop(b.server, HelloMode::Watch);
  EXPECT_EQ(Count<NodeInfo>(sysop.Read()), 1u) << "callers watching never keep the sysop out";

  // The first caller stops reading while the screen changes.
  CallerPeer& slow = *callers[0];
  int small = 4096;
  setsockopt(slow.fd(), SOL_SOCKET, SO_RCVBUF, &small, sizeof small);
  for (int i = 0; i < 300; ++i) {
    for (int r = 1; r <= 24; ++r) b.con.screen.At(r, 1 + i % 80).glyph = static_cast<uint8_t>('A' + i % 26);
    b.server.Present(b.con);
    b.nowMs += 10;
    for (size_t k = 1; k < callers.size(); ++k) callers[k]->Read();
  }
  EXPECT_EQ(b.server.CallerWatchers(), MonitorServer::kCallerWatchers) << "still there before the limit";
  for (int round = 0; round < 50; ++round) {
    slow.Read();
    b.server.Present(b.con);
  }
  slow.Read();
  for (int row = 1; row <= 24; ++row) EXPECT_EQ(slow.seen.screen.RowText(row), b.con.screen.RowText(row)) << row;
  EXPECT_LE(slow.maxRow, 24);
  // It stops for good: dropped, the others watch on.
  for (int i = 0; i < 400 && b.server.CallerWatchers() == MonitorServer::kCallerWatchers; ++i) {
    for (int r = 1; r <= 24; ++r) b.con.screen.At(r, 1 + i % 80).glyph = static_cast<uint8_t>('a' + i % 26);
    b.server.Present(b.con);
    b.nowMs += 100;
    for (size_t k = 1; k < callers.size(); ++k) callers[k]->Read();
  }
  EXPECT_EQ(b.server.CallerWatchers(), MonitorServer::kCallerWatchers - 1);
}

TEST(WatchChannel, WatchingKey) {
  DoorConfig c;
  ASSERT_EQ(ApplyControlLines({"BBSTYPE DOOR32"}, c), ControlStatus::Ok);
  EXPECT_TRUE(c.watchingOn) << "on unless the control file says";
  ASSERT_EQ(ApplyControlLines({"WATCHING off ; this node bowls alone"}, c), ControlStatus::Ok);
  EXPECT_FALSE(c.watchingOn);
  ASSERT_EQ(ApplyControlLines({"WATCHING OFF", "WATCHING maybe"}, c), ControlStatus::Ok);
  EXPECT_FALSE(c.watchingOn) << "a word that is neither leaves it as it was";
}

TEST(WatchChannel, TheWatchersClientAndTheQuestionToEveryNode) {
  test::ScratchDir dir;
  Bowler two;
  std::string error;
  ASSERT_TRUE(two.server.Listen(MonitorSocketName(2), "", &error)) << error;
  int stale = test::BindUnix(MonitorSocketName(3));  // a door killed on node 3
  ASSERT_GE(stale, 0);
  close(stale);
  Bowler own;  // this caller's own node, 1: never listed
  ASSERT_TRUE(own.server.Listen(MonitorSocketName(1), "", &error)) << error;
  Bowler alone;
  alone.server.ShutOutCallers();
  ASSERT_TRUE(alone.server.Listen(MonitorSocketName(4), "", &error)) << error;

  std::atomic<bool> asking{true};
  std::thread doors([&] {
    while (asking) {
      two.server.ServeNow();
      own.server.ServeNow();
      alone.server.ServeNow();
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
  });
  const std::vector<LaneEntry> lanes = AskLanes(1, 2000);
  asking = false;
  doors.join();
  ASSERT_EQ(lanes.size(), 2u) << "node 1 is this caller's, node 3 is gone";
  EXPECT_EQ(lanes[0].node, 2);
  ASSERT_TRUE(lanes[0].lane);
  EXPECT_EQ(lanes[0].lane->name, "Zed");
  EXPECT_EQ(lanes[0].lane->minutesInDoor, 14u);
  EXPECT_EQ(lanes[1].node, 4);
  EXPECT_FALSE(lanes[1].lane);
  EXPECT_NE(lanes[1].problem.find("alone"), std::string::npos) << lanes[1].problem;

  WatchClient client;
  ASSERT_TRUE(client.Open(MonitorSocketName(2), 1000));
  for (int i = 0; i < 100 && !client.Frames(); ++i) {
    two.server.ServeNow();
    ASSERT_TRUE(client.Pump());
  }
  ASSERT_TRUE(client.Lane());
  EXPECT_EQ(client.View().screen.RowText(1), two.con.screen.RowText(1));
  EXPECT_TRUE(client.SendCheer({"Al", "Go!"}));
  for (int i = 0; i < 20 && two.server.Cheers().empty(); ++i) two.server.ServeNow();
  EXPECT_EQ(two.server.Cheers().size(), 1u);
  two.server.Close("the caller hung up");
  EXPECT_FALSE(client.Pump());
  EXPECT_EQ(client.Ended(), "the caller hung up");

  WatchClient nobody;
  EXPECT_FALSE(nobody.Open(MonitorSocketName(3), 500));
  EXPECT_EQ(nobody.Ended(), "nobody is on that node now");
  own.server.Close("done");
  alone.server.Close("done");
}

}  // namespace
}  // namespace lnr
