// The door's side of the monitor: who may connect, the socket file's life (its mode, a stale
// one replaced, a live one or a stranger's file left alone, a grouped one born whole, removed at
// the end), and what a watcher is sent and may send, down to a watcher that stops reading, a
// client that floods, silent connections holding the slots and refusals in the log.
#include <fcntl.h>
#include <grp.h>
#include <gtest/gtest.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <memory>

#include "door/control_file.h"
#include "door/door_config.h"
#include "door/door_state.h"
#include "door/local/keyboard.h"
#include "door/monitor/monitor_server.h"
#include "door/sysop_log.h"
#include "support/scratch_dir.h"
#include "support/unix_socket.h"

namespace lnr {
namespace {

using namespace monitor;

TEST(MonitorPeer, WhoMayConnect) {
  const auto member = [](uid_t uid, gid_t gid) { return uid == 1002 && gid == 500; };
  struct Case {
    const char* name;
    PeerCredentials peer;
    std::optional<gid_t> group;
    bool allowed;
  };
  const Case cases[] = {
      {"the door's own user", {1, 1000, 1000}, std::nullopt, true},
      {"root", {1, 0, 0}, std::nullopt, true},
      {"another user", {1, 1001, 1001}, std::nullopt, false},
      {"another user whose group is the door's", {1, 1001, 1000}, std::nullopt, false},
      {"another user, primary group the monitor group", {1, 1001, 500}, gid_t{500}, true},
      {"another user, member of the monitor group", {1, 1002, 1002}, gid_t{500}, true},
      {"another user outside the monitor group", {1, 1003, 1003}, gid_t{500}, false},
  };
  for (const Case& c : cases) {
    PeerPolicy policy{1000, c.group, member};
    EXPECT_EQ(PeerAllowed(c.peer, policy), c.allowed) << c.name;
  }
}

TEST(MonitorControlFile, MonitorKeys) {
  DoorConfig c;
  ASSERT_EQ(ApplyControlLines({"BBSTYPE DOOR32"}, c), ControlStatus::Ok);
  EXPECT_TRUE(c.monitorOn) << "on unless the control file says";
  EXPECT_TRUE(c.monitorGroup.empty());
  ASSERT_EQ(ApplyControlLines({"MONITOR off", "MONITORGROUP BbsOps ; the sysops"}, c), ControlStatus::Ok);
  EXPECT_FALSE(c.monitorOn);
  EXPECT_EQ(c.monitorGroup, "BbsOps") << "a group's name keeps its case";
  ASSERT_EQ(ApplyControlLines({"MONITOR OFF", "MONITOR ON"}, c), ControlStatus::Ok);
  EXPECT_TRUE(c.monitorOn);
}

using test::ConnectUnix;

// Peers as the endpoint names them: the door's own user, and another user it refused.
MonitorPeer OwnUser(uint32_t pid = 1) { return {pid, std::to_string(geteuid()), true}; }
MonitorPeer OtherUser(uint32_t pid = 1) { return {pid, std::to_string(geteuid() + 1), false}; }

struct Fixture {
  int64_t nowMs = 0;
  MonitorServer server{[] {
                         NodeInfo info;
                         info.node = 2;
                         info.caller = "ZED LANE";
                         info.activity = "main menu";
                         return info;
                       },
                       [this] { return nowMs; }};
};

TEST(MonitorSocketFile, ModeStaleLiveStrangerAndRemoval) {
  test::ScratchDir dir;
  SetSyslogEnabled(false);
  const std::string name = MonitorSocketName(2);
  EXPECT_EQ(name, "LNROLL2.MON");
  {
    Fixture f;
    std::string error;
    ASSERT_TRUE(f.server.Listen(name, "", &error)) << error;
    struct stat st {};
    ASSERT_EQ(lstat(name.c_str(), &st), 0);
    EXPECT_TRUE(S_ISSOCK(st.st_mode));
    EXPECT_EQ(st.st_mode & 0777, 0600u);

    Fixture second;
    EXPECT_FALSE(second.server.Listen(name, "", &error)) << "a live door's socket is not taken over";
    EXPECT_NE(error.find("another door"), std::string::npos) << error;
    f.server.Close("done");
    EXPECT_FALSE(std::filesystem::exists(name)) << "removed on the way out";
  }
  {
    // A socket file left by a killed door: bound, never closed through Close.
    int stale = test::BindUnix(name);
    ASSERT_GE(stale, 0);
    close(stale);
    Fixture f;
    std::string error;
    EXPECT_TRUE(f.server.Listen(name, "", &error)) << error;
    int peer = ConnectUnix(name);
    EXPECT_GE(peer, 0) << "the new door answers on the name";
    if (peer >= 0) close(peer);
    // Another door took the name after this one: its file stays when this one ends.
    ASSERT_EQ(unlink(name.c_str()), 0);
    Fixture other;
    ASSERT_TRUE(other.server.Listen(name, "", &error)) << error;
    f.server.Close("done");
    EXPECT_TRUE(std::filesystem::exists(name)) << "only the door's own socket file is removed";
    other.server.Close("done");
  }
  {
    dir.Write(name, "not a socket");
    Fixture f;
    std::string error;
    EXPECT_FALSE(f.server.Listen(name, "", &error));
    EXPECT_EQ(std::filesystem::file_size(name), 12u) << "a file that is no socket is left alone";
  }
  {
    Fixture f;
    std::string error;
    EXPECT_FALSE(f.server.Listen("LNROLL9.MON", "no-such-group-here", &error));
    EXPECT_NE(error.find("no group"), std::string::npos);
  }
}

// A group this process may give a file to, other than its own: any as root, else one of its
// supplementary groups.
std::optional<gid_t> AnotherGroup() {
  gid_t groups[64];
  int n = getgroups(64, groups);
  for (int i = 0; i < n; ++i)
    if (groups[i] != getegid() && getgrgid(groups[i])) return groups[i];
  if (geteuid() == 0 && getgrgid(65534) && getegid() != 65534) return gid_t{65534};
  return std::nullopt;
}

TEST(MonitorSocketFile, AGroupedSocketIsBornWholeAndALinkAtItsNameIsNeverFollowed) {
  const std::optional<gid_t> group = AnotherGroup();
  if (!group) GTEST_SKIP() << "needs a second group to give the socket to (root, or a supplementary group)";
  const std::string groupName = getgrgid(*group)->gr_name;
  test::ScratchDir dir;
  SetSyslogEnabled(false);
  const std::string name = MonitorSocketName(2);
  auto privateDirs = [] {
    int n = 0;
    for (const auto& e : std::filesystem::directory_iterator("."))
      if (e.path().filename().string().starts_with(".LNROLL2.MON.")) ++n;
    return n;
  };
  {
    Fixture f;
    bool hooked = false;
    f.server.beforeNaming = [&](const std::string& bound) {
      // Before it has a name anyone could reach it by, it already is what it will be.
      hooked = true;
      struct stat st {
      }, folder{};
      ASSERT_EQ(lstat(bound.c_str(), &st), 0);
      EXPECT_TRUE(S_ISSOCK(st.st_mode));
      EXPECT_EQ(st.st_mode & 0777, 0660u);
      EXPECT_EQ(st.st_gid, *group);
      ASSERT_EQ(lstat(std::filesystem::path(bound).parent_path().c_str(), &folder), 0);
      EXPECT_EQ(folder.st_mode & 0777, 0700u) << "nobody else can reach it or swap it there";
      EXPECT_FALSE(std::filesystem::exists(std::filesystem::symlink_status(name)));
    };
    std::string error;
    ASSERT_TRUE(f.server.Listen(name, groupName, &error)) << error;
    EXPECT_TRUE(hooked);
    struct stat st {};
    ASSERT_EQ(lstat(name.c_str(), &st), 0);
    EXPECT_TRUE(S_ISSOCK(st.st_mode));
    EXPECT_EQ(st.st_mode & 0777, 0660u);
    EXPECT_EQ(st.st_gid, *group);
    EXPECT_EQ(privateDirs(), 0) << "the private directory goes";
    int peer = ConnectUnix(name);
    EXPECT_GE(peer, 0) << "the door answers on the name";
    if (peer >= 0) close(peer);
    f.server.Close("done");
    EXPECT_FALSE(std::filesystem::exists(name));
  }
  {
    // A group member swaps a link in at the name at the worst moment: the file it leads to
    // keeps its mode and group, the link is left as it is, and the door runs without a monitor.
    dir.Write("PLAYER.DAT", "records");
    ASSERT_EQ(chmod("PLAYER.DAT", 0600), 0);
    struct stat before {};
    ASSERT_EQ(stat("PLAYER.DAT", &before), 0);
    Fixture f;
    f.server.beforeNaming = [&](const std::string&) { ASSERT_EQ(symlink("PLAYER.DAT", name.c_str()), 0); };
    std::string error;
    EXPECT_FALSE(f.server.Listen(name, groupName, &error));
    EXPECT_NE(error.find("left alone"), std::string::npos) << error;
    struct stat after {
    }, link{};
    ASSERT_EQ(stat("PLAYER.DAT", &after), 0);
    EXPECT_EQ(after.st_mode & 07777, 0600u);
    EXPECT_EQ(after.st_gid, before.st_gid);
    ASSERT_EQ(lstat(name.c_str(), &link), 0);
    EXPECT_TRUE(S_ISLNK(link.st_mode)) << "the link is not replaced either";
    EXPECT_EQ(privateDirs(), 0);
    EXPECT_FALSE(f.server.Listening());
  }
}

// One end of a socketpair as a monitor; the test reads what the door sends.
class Watcher {
 public:
  explicit Watcher(MonitorServer& server, MonitorPeer peer = OwnUser()) : server_(server) {
    int sv[2];
    EXPECT_EQ(socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, sv), 0);
    fd_ = sv[0];
    fcntl(fd_, F_SETFL, O_NONBLOCK);
    server.Adopt(MonitorConnection::FromNative(sv[1]), peer);
  }
  ~Watcher() {
    if (fd_ >= 0) close(fd_);
  }
  int fd() const { return fd_; }
  void Send(const Message& m) {
    std::string b = Encode(m);
    EXPECT_EQ(SendRaw(b), static_cast<ssize_t>(b.size()));
    server_.ServeNow();
  }
  ssize_t SendRaw(std::string_view bytes) { return send(fd_, bytes.data(), bytes.size(), MSG_NOSIGNAL); }
  std::vector<Message> Read() {
    char buf[65536];
    ssize_t n;
    while ((n = read(fd_, buf, sizeof buf)) > 0) reader_.Feed(std::string_view(buf, static_cast<size_t>(n)));
    closed_ = n == 0;
    std::vector<Message> out;
    while (auto m = reader_.Next()) out.push_back(*m);
    EXPECT_FALSE(reader_.Broken());
    return out;
  }
  bool Closed() {
    Read();
    return closed_;
  }
  Console seen;

 private:
  MonitorServer& server_;
  int fd_ = -1;
  FrameReader reader_;
  bool closed_ = false;
};

template <typename T>
std::vector<T> Only(const std::vector<Message>& ms) {
  std::vector<T> out;
  for (const Message& m : ms)
    if (const T* t = std::get_if<T>(&m)) out.push_back(*t);
  return out;
}

TEST(MonitorWatchers, ListWatchReadOnlyAndRefused) {
  SetSyslogEnabled(false);
  Fixture f;
  Console con;
  ConsolePutText(con, "Make Selection");
  f.server.Present(con);

  Watcher lister(f.server);
  lister.Send(Hello{kProtocolVersion, HelloMode::List});
  auto got = lister.Read();
  ASSERT_EQ(Only<NodeInfo>(got).size(), 1u);
  EXPECT_EQ(Only<NodeInfo>(got)[0].caller, "ZED LANE");
  EXPECT_TRUE(Only<Cells>(got).empty()) << "a list query gets no screen";
  EXPECT_TRUE(lister.Closed());

  Watcher watcher(f.server);
  watcher.Send(Hello{kProtocolVersion, HelloMode::Watch});
  got = watcher.Read();
  ASSERT_EQ(Only<NodeInfo>(got).size(), 1u);
  EXPECT_TRUE(Only<NodeInfo>(got)[0].keysTaken);
  ASSERT_EQ(Only<Cells>(got).size(), 1u) << "the whole screen at once";
  ApplyCells(Only<Cells>(got)[0], watcher.seen);
  EXPECT_EQ(watcher.seen.screen, con.screen);
  EXPECT_EQ(f.server.Watchers(), 1u);

  // A change: one frame with just that cell; nothing when nothing changed.
  con.screen.At(3, 4).glyph = 'X';
  f.server.Present(con);
  f.server.Present(con);
  auto frames = Only<Cells>(watcher.Read());
  ASSERT_EQ(frames.size(), 1u);
  ASSERT_EQ(frames[0].runs.size(), 1u);
  EXPECT_EQ(frames[0].runs[0].cells, "X\x07");

  // Keys: whole PC keys reach the queue; a scan code cut off its 0 does not.
  watcher.Send(monitor::Keys{std::string("a\0D", 3)});
  watcher.Send(monitor::Keys{std::string("b\0", 2)});
  EXPECT_EQ(f.server.Keys(), (std::deque<int>{'a', 0, 68, 'b'}));
  f.server.Keys().clear();

  Watcher readOnly(f.server);
  readOnly.Send(Hello{kProtocolVersion, HelloMode::ReadOnly});
  EXPECT_FALSE(Only<NodeInfo>(readOnly.Read())[0].keysTaken);
  EXPECT_LT(readOnly.SendRaw(Encode(monitor::Keys{"q"})), 0) << "a read-only monitor's socket takes no keys";
  f.server.ServeNow();
  EXPECT_TRUE(f.server.Keys().empty()) << "a read-only monitor types nothing";
  EXPECT_EQ(f.server.Watchers(), 2u);

  Watcher stranger(f.server, OtherUser());
  auto refused = Only<Refused>(stranger.Read());
  ASSERT_EQ(refused.size(), 1u);
  EXPECT_NE(refused[0].reason.find("not allowed"), std::string::npos);
  EXPECT_TRUE(stranger.Closed());

  Watcher oldMonitor(f.server);
  oldMonitor.Send(Hello{kProtocolVersion + 1, HelloMode::Watch});
  EXPECT_EQ(Only<Refused>(oldMonitor.Read()).size(), 1u);
  EXPECT_TRUE(oldMonitor.Closed());

  Watcher noHello(f.server);
  noHello.Send(monitor::Keys{"x"});
  EXPECT_TRUE(noHello.Closed()) << "keys before a hello end the connection";
  EXPECT_TRUE(f.server.Keys().empty());

  Watcher garbage(f.server);
  std::string junk = "\xFF\xFF\xFF";
  ASSERT_EQ(write(garbage.fd(), junk.data(), junk.size()), 3);
  f.server.ServeNow();
  EXPECT_TRUE(garbage.Closed());

  // The end of the visit: the last screen and the reason, then the connection goes.
  con.screen.Clear();
  f.server.Close("the sysop ejected the caller");
  got = watcher.Read();
  ASSERT_EQ(Only<End>(got).size(), 1u);
  EXPECT_EQ(Only<End>(got)[0].reason, "the sysop ejected the caller");
  ApplyCells(Only<Cells>(got).at(0), watcher.seen);
  ApplyCells(frames[0], watcher.seen);
  EXPECT_EQ(watcher.seen.screen.RowText(1), std::string(80, ' '));
  EXPECT_TRUE(watcher.Closed());
}

TEST(MonitorWatchers, AWatcherThatStopsReadingNeverHoldsTheDoor) {
  SetSyslogEnabled(false);
  Fixture f;
  f.server.stuckMs = 5000;
  Console con;
  f.server.Present(con);
  Watcher slow(f.server);
  int small = 4096;
  setsockopt(slow.fd(), SOL_SOCKET, SO_RCVBUF, &small, sizeof small);
  slow.Send(Hello{kProtocolVersion, HelloMode::Watch});

  // Frame after frame of a changing screen while the watcher reads nothing: each Present
  // returns at once.
  auto start = std::chrono::steady_clock::now();
  for (int i = 0; i < 200; ++i) {
    for (int r = 1; r <= 24; ++r) con.screen.At(r, 1 + i % 80).glyph = static_cast<uint8_t>('A' + i % 26);
    f.server.Present(con);
    f.nowMs += 10;
  }
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(2));
  EXPECT_EQ(f.server.Watchers(), 1u) << "still there before the limit";

  // It reads again: what it is sent ends in the screen as it is now.
  for (int round = 0; round < 50; ++round) {
    auto got = slow.Read();
    for (const Cells& c : Only<Cells>(got)) ApplyCells(c, slow.seen);
    f.server.Present(con);
  }
  for (const Cells& c : Only<Cells>(slow.Read())) ApplyCells(c, slow.seen);
  EXPECT_EQ(slow.seen.screen, con.screen) << "behind, then the whole screen";

  // It stops reading for good: dropped once its frame has not left for stuckMs.
  for (int i = 0; i < 400 && f.server.Watchers() > 0; ++i) {
    for (int r = 1; r <= 24; ++r) con.screen.At(r, 1 + i % 80).glyph = static_cast<uint8_t>('a' + i % 26);
    f.server.Present(con);
    f.nowMs += 100;
  }
  EXPECT_EQ(f.server.Watchers(), 0u);
  EXPECT_LE(f.nowMs, 400 * 100);
}

TEST(MonitorWatchers, WatchersJoiningAtAnyTimeAllEndWithTheScreen) {
  SetSyslogEnabled(false);
  Fixture f;
  Console con;
  uint32_t seed = 1;
  auto change = [&] {
    for (int i = 0; i < 30; ++i) {
      seed = seed * 1103515245 + 12345;
      con.screen.At(1 + static_cast<int>(seed >> 16) % 25,
                    1 + static_cast<int>(seed >> 8) % 80) = Cell{static_cast<uint8_t>(seed),
                                                                 static_cast<uint8_t>(seed >> 24)};
    }
    con.screen.cursorCol = 1 + static_cast<int>(seed % 80);
  };
  auto apply = [](Watcher& w) {
    for (const Cells& c : Only<Cells>(w.Read())) ApplyCells(c, w.seen);
  };
  change();
  f.server.Present(con);  // nobody watching yet
  change();               // and changed again before anyone came
  Watcher early(f.server);
  early.Send(Hello{kProtocolVersion, HelloMode::Watch});
  apply(early);
  EXPECT_EQ(early.seen.screen, con.screen) << "the screen as it is, with nobody else in step";
  std::vector<std::unique_ptr<Watcher>> late;
  for (int step = 0; step < 30; ++step) {
    change();
    if (step % 10 == 5) {
      // A watcher comes between two frames: it is sent the screen the others hold.
      late.push_back(std::make_unique<Watcher>(f.server));
      late.back()->Send(Hello{kProtocolVersion, HelloMode::ReadOnly});
    }
    f.server.Present(con);
    apply(early);
    for (auto& w : late) apply(*w);
    ASSERT_EQ(early.seen.screen, con.screen) << "step " << step;
    EXPECT_EQ(early.seen.screen.cursorCol, con.screen.cursorCol);
    for (auto& w : late) ASSERT_EQ(w->seen.screen, con.screen) << "step " << step;
  }
}

// Bytes waiting on a socket for its reader.
int Waiting(int fd) {
  int n = -1;
  ioctl(fd, FIONREAD, &n);
  return n;
}

TEST(MonitorFlood, ARoundReadsABoundedAmountAndAReadOnlyClientIsNeverRead) {
  SetSyslogEnabled(false);
  struct Case {
    const char* name;
    HelloMode mode;
  };
  for (const Case& c : {Case{"watching with the keys", HelloMode::Watch}, Case{"read-only", HelloMode::ReadOnly}}) {
    SCOPED_TRACE(c.name);
    Fixture f;
    int sv[2];
    ASSERT_EQ(socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, sv), 0);
    const int door = dup(sv[1]);  // the door's end, to see what it has left unread
    f.server.Adopt(MonitorConnection::FromNative(sv[1]), OwnUser());
    // A megabyte of keys behind the hello, in the socket before the door reads any of it.
    int big = 4 << 20;
    if (setsockopt(sv[0], SOL_SOCKET, SO_SNDBUFFORCE, &big, sizeof big) != 0)
      setsockopt(sv[0], SOL_SOCKET, SO_SNDBUF, &big, sizeof big);
    fcntl(sv[0], F_SETFL, O_NONBLOCK);
    std::string flood = Encode(Hello{kProtocolVersion, c.mode});
    while (flood.size() < (1u << 20)) flood += Encode(monitor::Keys{std::string(kMaxKeys, 'z')});
    size_t sent = 0;
    for (ssize_t n; sent < flood.size() && (n = send(sv[0], flood.data() + sent, flood.size() - sent, 0)) > 0;)
      sent += static_cast<size_t>(n);
    ASSERT_GT(sent, 8 * MonitorServer::kReadPerRound) << "the socket holds far more than a round's read";
    int before = Waiting(door);
    f.server.ServeNow();
    const int firstRound = before - Waiting(door);
    EXPECT_GT(firstRound, 0);
    EXPECT_LE(firstRound, static_cast<int>(MonitorServer::kReadPerRound)) << "one round, one bounded read";
    EXPECT_EQ(f.server.Watchers(), 1u);
    // Round after round, the keys taken as the game would take them: never more than a round's
    // read each, and the queue never beyond its room.
    size_t keys = f.server.Keys().size();
    for (int round = 0; round < 50; ++round) {
      EXPECT_LE(f.server.Keys().size(), MonitorServer::kKeyRoom);
      f.server.Keys().clear();
      f.nowMs += 1000;
      before = Waiting(door);
      f.server.ServeNow();
      EXPECT_LE(before - Waiting(door), static_cast<int>(MonitorServer::kReadPerRound)) << "round " << round;
      keys += f.server.Keys().size();
    }
    if (c.mode == HelloMode::Watch) {
      EXPECT_GT(keys, 50u * 200) << "the keys do come, a round's worth at a time";
      // Within one second, no more than a second's worth, however often the door looks.
      int taken = 0;
      f.nowMs += 1000;
      for (int round = 0; round < 20; ++round) {
        f.server.Keys().clear();
        before = Waiting(door);
        f.server.ServeNow();
        taken += before - Waiting(door);
      }
      EXPECT_GT(taken, 0);
      EXPECT_LE(taken, static_cast<int>(MonitorServer::kKeyBytesPerSecond));
      // Keys the game does not take: the door stops reading until the queue has room.
      for (int round = 0; round < 10; ++round) {
        f.nowMs += 1000;
        f.server.ServeNow();
      }
      before = Waiting(door);
      for (int round = 0; round < 10; ++round) {
        f.nowMs += 1000;
        f.server.ServeNow();
      }
      EXPECT_EQ(f.server.Keys().size(), MonitorServer::kKeyRoom);
      EXPECT_EQ(Waiting(door), before) << "a full queue reads nothing";
    } else {
      EXPECT_EQ(keys, 0u) << "a read-only client's keys are dropped";
      EXPECT_EQ(Waiting(door), before) << "and never read";
      EXPECT_LT(send(sv[0], "K", 1, MSG_NOSIGNAL), 0) << "its socket takes nothing more";
    }
    close(door);
    close(sv[0]);
  }
}

TEST(MonitorSlots, SilentConnectionsAreClosedAndOneBeyondTheSlotsIsToldBusy) {
  test::ScratchDir dir;
  SetSyslogEnabled(false);
  Fixture f;
  std::string error;
  ASSERT_TRUE(f.server.Listen(MonitorSocketName(2), "", &error)) << error;
  auto serve = [&] {
    for (int i = 0; i < 5; ++i) f.server.ServeNow();
  };
  std::vector<int> silent;
  for (size_t i = 0; i < f.server.maxPeers; ++i) silent.push_back(ConnectUnix(MonitorSocketName(2)));
  serve();
  ASSERT_EQ(f.server.Connections(), f.server.maxPeers);
  auto ask = [&](int fd) {
    std::string hello = Encode(Hello{kProtocolVersion, HelloMode::List});
    EXPECT_EQ(write(fd, hello.data(), hello.size()), static_cast<ssize_t>(hello.size()));
    serve();
    fcntl(fd, F_SETFL, O_NONBLOCK);
    FrameReader reader;
    char buf[4096];
    ssize_t n;
    while ((n = read(fd, buf, sizeof buf)) > 0) reader.Feed(std::string_view(buf, static_cast<size_t>(n)));
    std::optional<Message> m = reader.Next();
    close(fd);
    return m;
  };
  f.nowMs += f.server.helloMs - 1;
  std::optional<Message> ninth = ask(ConnectUnix(MonitorSocketName(2)));
  ASSERT_TRUE(ninth && std::holds_alternative<Refused>(*ninth)) << "an answer, not silence";
  EXPECT_NE(std::get<Refused>(*ninth).reason.find("busy"), std::string::npos);
  // Past the hello time the silent ones are closed, and the slots serve again.
  f.nowMs += 1;
  f.server.Present(Console{});
  EXPECT_EQ(f.server.Connections(), 0u);
  for (int fd : silent) {
    char b;
    EXPECT_EQ(read(fd, &b, 1), 0) << "closed by the door";
    close(fd);
  }
  std::optional<Message> later = ask(ConnectUnix(MonitorSocketName(2)));
  ASSERT_TRUE(later && std::holds_alternative<NodeInfo>(*later));
  f.server.Close("done");
}

TEST(MonitorRefusals, LoggedAsACountPerMinuteAndALoopOfThemRestsTheListener) {
  test::ScratchDir dir;
  ResetSysopLog();
  SetSyslogEnabled(false);
  Config().NodeNumber = 2;
  StartSysopLog();
  Fixture f;
  std::string error;
  ASSERT_TRUE(f.server.Listen(MonitorSocketName(2), "", &error)) << error;
  auto listenerPolled = [&] {  // nobody is connected: the listener is all there is to poll
    WaitEntry entries[kMonitorWaitRoom];
    return f.server.WaitEntries(entries, kMonitorWaitRoom) == 1;
  };
  auto refuse = [&](int times) {
    for (int i = 0; i < times; ++i) {
      int sv[2];
      ASSERT_EQ(socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, sv), 0);
      f.server.Adopt(MonitorConnection::FromNative(sv[1]), OtherUser(static_cast<uint32_t>(100 + i)));
      close(sv[0]);
    }
  };
  auto logLines = [] {
    std::vector<std::string> lines;
    std::ifstream in("LNROLL2.LOG");
    for (std::string line; std::getline(in, line);)
      if (line.find("monitor: refused") != std::string::npos) lines.push_back(line.substr(line.find("monitor: ")));
    return lines;
  };
  EXPECT_TRUE(listenerPolled());
  refuse(MonitorServer::kTurnedAwayPerSecond);
  EXPECT_FALSE(listenerPolled()) << "a loop of refusals rests the listener for the rest of the second";
  f.nowMs += 1000;
  EXPECT_TRUE(listenerPolled());
  refuse(1000 - MonitorServer::kTurnedAwayPerSecond);
  f.nowMs += 30000;
  f.server.Present(Console{});
  EXPECT_EQ(logLines(),
            (std::vector<std::string>{"monitor: refused user " + std::to_string(geteuid() + 1) + " (pid 100)"}))
      << "one line for the first; the rest are counted";
  f.nowMs += 30000;
  f.server.Present(Console{});
  refuse(1);
  f.server.Close("done");
  const std::string who = std::to_string(geteuid() + 1);
  EXPECT_EQ(logLines(),
            (std::vector<std::string>{
                "monitor: refused user " + who + " (pid 100)",
                "monitor: refused 999 more connections of other users in 60 s (the last of user " + who + ")",
                "monitor: refused user " + who + " (pid 100)",
            }));
  ResetSysopLog();
  ResetDoorState();
}

TEST(MonitorKeyboard, KeysFromBothSourcesStayWhole) {
  QueueKeyboard local;
  std::deque<int> monitorKeys;
  SysopKeyboards keys(&local, monitorKeys);
  local.keys = {0, 59};        // F1 at the terminal
  monitorKeys = {0, 68, 'x'};  // F10 and x from a monitor
  std::vector<int> got;
  while (keys.KeyWaiting()) got.push_back(keys.ReadKey());
  EXPECT_EQ(got, (std::vector<int>{0, 59, 0, 68, 'x'}));
  // A monitor's 0 waits for its own scan code, even with a terminal key waiting.
  monitorKeys = {0, 60};
  ASSERT_EQ(keys.ReadKey(), 0) << "the local keyboard is empty: the monitor's 0";
  local.keys = {'z'};
  EXPECT_EQ(keys.ReadKey(), 60);
  EXPECT_EQ(keys.ReadKey(), 'z');
  SysopKeyboards none(nullptr, monitorKeys);
  EXPECT_FALSE(none.KeyWaiting());
  EXPECT_EQ(none.InputHandle(), kNoWaitHandle);
  EXPECT_FALSE(none.Gone());
}

}  // namespace
}  // namespace lnr
