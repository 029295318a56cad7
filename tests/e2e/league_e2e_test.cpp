// The league with the real mailer: a hub and two member boards on this machine, each with
// its own game directory, binkd configuration (the sysop's guide's own snippets) and loopback
// port.  Scripted games on each board, binkd polls carry the packets and the league table,
// and every board's league board shows all three boards' players in the same right order.
// A binkd killed in the middle of sending the table leaves nothing imported.  binkd comes
// from the project's install script; without it the test is skipped.
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>

#include <grp.h>
#include <pwd.h>

#include <algorithm>
#include <regex>

#include "league/league_format.h"
#include "players/player_file.h"
#include "pty_harness.h"

namespace lnr::e2e {
namespace {

namespace fs = std::filesystem;

// Each board's own key, shared with the hub only.
std::string KeyOf(const std::string& address) { return "e2e key of " + address; }

std::string ReadText(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

void WriteText(const fs::path& p, const std::string& text) {
  fs::create_directories(p.parent_path());
  std::ofstream(p, std::ios::binary) << text;
}

std::string Replaced(std::string s, const std::string& from, const std::string& to) {
  for (size_t at = s.find(from); at != std::string::npos; at = s.find(from, at + to.size()))
    s.replace(at, from.size(), to);
  return s;
}

// The code block that follows a marker comment in the sysop's guide.
std::string GuideSnippet(const std::string& marker) {
  std::string guide = ReadText(std::string(LNR_SOURCE_DIR) + "/docs/SYSOP.md");
  size_t at = guide.find("<!-- " + marker + " -->");
  if (at == std::string::npos) return {};
  size_t open = guide.find("```\n", at);
  size_t close = guide.find("```\n", open + 4);
  if (open == std::string::npos || close == std::string::npos) return {};
  return guide.substr(open + 4, close - open - 4);
}

std::string BinkdPath() {
  for (const char* p : {"/usr/sbin/binkd", "/usr/bin/binkd", "/usr/local/sbin/binkd"})
    if (access(p, X_OK) == 0) return p;
  return {};
}

int FreeLoopbackPort() {
  int fd = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a);
  socklen_t len = sizeof a;
  getsockname(fd, reinterpret_cast<sockaddr*>(&a), &len);
  close(fd);
  return ntohs(a.sin_port);
}

bool Accepts(int port) {
  int fd = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_port = htons(static_cast<uint16_t>(port));
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  bool ok = connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0;
  close(fd);
  return ok;
}

// A program run in a directory, its output into a log there, in a process group of its own
// (binkd serves each session in a child: a kill of the group ends them all).
pid_t Spawn(const std::vector<std::string>& args, const fs::path& dir, const std::string& log) {
  pid_t pid = fork();
  if (pid != 0) return pid;
  setpgid(0, 0);
  if (chdir(dir.c_str()) != 0) _exit(126);
  int fd = open(log.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0644);
  if (fd >= 0) {
    dup2(fd, 1);
    dup2(fd, 2);
  }
  int null = open("/dev/null", O_RDONLY);
  if (null >= 0) dup2(null, 0);
  std::vector<char*> argv;
  for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  execv(argv[0], argv.data());
  _exit(127);
}

// Waits for a child; its exit code, or -1 when it had to be killed at the deadline.
int WaitChild(pid_t pid, int timeoutMs) {
  for (int waited = 0;; waited += 20) {
    int status = 0;
    pid_t r = waitpid(pid, &status, WNOHANG);
    if (r == pid) return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    if (waited >= timeoutMs) {
      kill(-pid, SIGKILL);
      waitpid(pid, &status, 0);
      return -1;
    }
    usleep(20000);
  }
}

int RunToEnd(const std::vector<std::string>& args, const fs::path& dir, const std::string& log, int timeoutMs = 30000) {
  return WaitChild(Spawn(args, dir, log), timeoutMs);
}

struct Board {
  std::string Name, Address, Player;
  int Port = 0;
  fs::path Root;  // binkd's spool (outb, inb), its configuration; game/ is the game directory
  fs::path Game() const { return Root / "game"; }
  fs::path Conf() const { return Root / "binkd.cfg"; }
};

class LeagueE2E : public ::testing::Test {
 protected:
  void SetUp() override {
    // Bounded, so a package manager waiting on another's lock cannot outlast the test.
    std::string install = "timeout 90 " + std::string(LNR_SOURCE_DIR) +
                          "/tools/install-tool.sh binkd binkd >/dev/null 2>&1";
    if (BinkdPath().empty()) (void)!std::system(install.c_str());
    binkd = BinkdPath();
    if (binkd.empty()) GTEST_SKIP() << "binkd is not installed and tools/install-tool.sh could not install it";
    std::string tmpl = (fs::temp_directory_path() / "lnr_league_XXXXXX").string();
    ASSERT_TRUE(mkdtemp(tmpl.data()));
    root = tmpl;
    boards = {{"Hub Lanes", "2:250/1", "Hal Hub"},
              {"The Pin Palace", "2:250/17", "Ann Alley"},
              {"Strike Zone", "2:250/18", "Bob Gutter"}};
    for (Board& b : boards) {
      b.Root = root / (b.Address == "2:250/1" ? "hub" : b.Address == "2:250/17" ? "palace" : "zone");
      b.Port = FreeLoopbackPort();
      for (const char* d : {"outb", "inb", "binkd", "game"}) fs::create_directories(b.Root / d);
    }
    // Debian's layout: binkd runs as its package's user `ftn`, owns its spool and may not
    // write in the game directory (root's here, as the door's user's would be).
    if (const passwd* pw = getpwnam("ftn")) {
      asFtn = {"/usr/bin/setpriv", "--reuid=" + std::to_string(pw->pw_uid), "--regid=" + std::to_string(pw->pw_gid),
               "--clear-groups"};
      fs::permissions(root, fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                                fs::perms::others_read | fs::perms::others_exec);
      // The guide's lines for the spool; the test's own log folder for binkd besides.
      const std::string dirs = GuideSnippet("league-debian-dirs");
      ASSERT_NE(dirs.find("install -d -o ftn"), std::string::npos) << "the guide's Debian lines";
      for (Board& b : boards) {
        for (const char* d : {"inb", "outb", "binkd"})  // inb and outb as Debian's package makes them
          ASSERT_EQ(chown((b.Root / d).c_str(), pw->pw_uid, pw->pw_gid), 0);
        ASSERT_EQ(std::system(Replaced(dirs, "/var/spool/ftn", b.Root.string()).c_str()), 0) << dirs;
      }
    }
    WriteBinkdConfigs(0);
    for (Board& b : boards) {
      std::string ctl = "SYSOPFIRST Test\r\nSYSOPLAST Sysop\r\nBBSNAME " + b.Name +
                        "\r\nBBSTYPE LOCAL\r\nGAMES 2\r\nSTRAIGHT Y\r\n";
      std::string league = Replaced(GuideSnippet("league-member-ctl"), "/var/spool/ftn", b.Root.string());
      league = Replaced(league, "The Pin Palace", b.Name);
      league = Replaced(league, "LEAGUEADDR 2:250/17", "LEAGUEADDR " + b.Address);
      league = Replaced(league, "this board's own key", KeyOf(b.Address));
      ASSERT_NE(league.find("LEAGUEKEY " + KeyOf(b.Address)), std::string::npos) << "the guide's control lines";
      WriteText(b.Game() / "LNROLL.CTL", ctl + Replaced(league, "\n", "\r\n"));
      WriteText(b.Game() / "MSGDELAY.CTL", "0\r\n");
      std::string ballSpeed;
      for (int i = 0; i < 16; ++i) ballSpeed += "0,0\r\n";
      WriteText(b.Game() / "BALLSPD.CTL", ballSpeed);
    }
    // The hub's members list, the guide's, with each member's key.
    std::string members = GuideSnippet("league-hub-members");
    ASSERT_NE(members.find("MEMBER 2:250/18"), std::string::npos) << "the guide's members list";
    members = Replaced(members, "the Pin Palace's own key", KeyOf("2:250/17"));
    members = Replaced(members, "the Strike Zone's own key", KeyOf("2:250/18"));
    WriteText(boards[0].Game() / "LGMEMBER.CTL", Replaced(members, "\n", "\r\n"));
  }
  void TearDown() override {
    StopHub();
    std::error_code ec;
    if (!root.empty() && !HasFailure()) fs::remove_all(root, ec);
    if (HasFailure()) std::fprintf(stderr, "kept %s\n", root.c_str());
  }

  // The guide's binkd snippets with this machine's directories and loopback ports; the hub
  // may send at most sendRate bytes a second to the Pin Palace (0: no limit).
  void WriteBinkdConfigs(int sendRate) {
    const Board& hub = boards[0];
    for (Board& b : boards) {
      bool isHub = &b == &boards[0];
      std::string conf = GuideSnippet(isHub ? "league-hub-binkd" : "league-member-binkd");
      ASSERT_FALSE(conf.empty()) << "the guide's binkd snippet";
      conf = Replaced(conf, "/var/spool/ftn", b.Root.string());
      if (isHub) {
        conf = Replaced(conf, "iport 24554", "iport " + std::to_string(b.Port));
        if (sendRate > 0)
          conf = Replaced(conf, "node 2:250/17@fidonet -",
                          "node 2:250/17@fidonet -bw " + std::to_string(sendRate) + " -");
      } else {
        conf = Replaced(conf, "hub.example.org:24554", "127.0.0.1:" + std::to_string(hub.Port));
        conf = Replaced(conf, "address 2:250/17@fidonet", "address " + b.Address + "@fidonet");
        if (b.Address == "2:250/18") conf = Replaced(conf, "PalacePassword", "ZonePassword");
      }
      // Only for the test: its own log and pid file, loopback only, quiet on the console.
      conf += "log " + (b.Root / "binkd/binkd.log").string() + "\nloglevel 4\nconlog 0\nbindaddr 127.0.0.1\npid-file " +
              (b.Root / "binkd/binkd.pid").string() + "\n";
      WriteText(b.Conf(), conf);
    }
  }

  void StartHub() {
    hubPid = Spawn(AsFtn({binkd, "-s", boards[0].Conf().string()}), boards[0].Root, (root / "binkd-hub.out").string());
    for (int i = 0; i < 250 && !Accepts(boards[0].Port); ++i) usleep(20000);
    ASSERT_TRUE(Accepts(boards[0].Port)) << "the hub's binkd listens on 127.0.0.1:" << boards[0].Port;
  }
  void StopHub(int sig = SIGTERM) {
    if (hubPid <= 0) return;
    kill(-hubPid, sig);
    WaitChild(hubPid, 5000);
    hubPid = -1;
  }
  // binkd as the service user, where there is one.
  std::vector<std::string> AsFtn(std::vector<std::string> args) const {
    args.insert(args.begin(), asFtn.begin(), asFtn.end());
    return args;
  }
  int Poll(const Board& b) {
    return RunToEnd(AsFtn({binkd, "-p", "-P", "2:250/1@fidonet", b.Conf().string()}), b.Root,
                    (root / "binkd-poll.out").string());
  }
  // The guide's cron line for a member, as cron would run it: this machine's paths only.
  int CronRun(const Board& b) {
    std::string line = GuideSnippet("league-cron");
    line = line.substr(0, line.find('\n'));
    for (int field = 0; field < 5; ++field) line = line.substr(line.find_first_not_of(' ', line.find(' ')));
    std::string binkdCommand;
    for (const std::string& a : AsFtn({binkd})) binkdCommand += "'" + a + "' ";
    line = Replaced(line, "cd /bbs/doors/lnroll", "cd '" + b.Game().string() + "'");
    line = Replaced(line, "lnroll /LEAGUE", "'" + BinaryPath("lnroll") + "' /LEAGUE");
    line = Replaced(line, "binkd -p", binkdCommand + "-p");
    line = Replaced(line, "/etc/binkd/binkd.cfg", b.Conf().string());
    return RunToEnd({"/bin/sh", "-c", line}, b.Root, (root / "cron.out").string());
  }
  int LeagueRun(const Board& b) {
    return RunToEnd({BinaryPath("lnroll"), "/LEAGUE"}, b.Game(), (root / "lnroll-league.out").string());
  }
  std::vector<std::string> Names(const fs::path& dir, const std::string& ext) {
    std::vector<std::string> out;
    std::error_code ec;
    for (const auto& e : fs::directory_iterator(dir, ec))
      if (e.path().extension() == ext) out.push_back(e.path().filename().string());
    return out;
  }

  // A local visit: one door run in the board's game directory.
  std::unique_ptr<PtyDoor> Visit(const Board& b, const std::string& player) {
    auto door = std::make_unique<PtyDoor>();
    std::string cmd = "cd '" + b.Game().string() + "' && exec '" + BinaryPath("lnroll") + "' /L";
    if (!door->Start({"-c", cmd}, "/bin/sh")) return nullptr;
    if (!door->WaitForText("Please enter your name below")) return nullptr;
    door->Type(player + "\r");
    if (!door->WaitForText("Make Selection")) return nullptr;
    return door;
  }

  // The lane (rows 2-5, columns 2-20) and the scorecard's marks and totals (rows 3 and 5,
  // columns 24-72), glyphs only.
  static std::string LaneAndCard(PtyDoor& door) {
    std::string s;
    for (int row = 2; row <= 5; ++row) s += door.Row(row).substr(1, 19) + "|";
    return s + door.Row(3).substr(23, 49) + "|" + door.Row(5).substr(23, 49);
  }

  // One game on board b; bowled: the lane and scorecard it ended on.
  void PlayOneGame(const Board& b, std::string* bowled = nullptr) {
    auto door = Visit(b, b.Player);
    ASSERT_TRUE(door) << b.Name;
    door->Type("s");
    ASSERT_TRUE(door->WaitForText("Player Information")) << door->ScreenText();
    bool over = false;
    for (int i = 0; i < 400 && !over; ++i) {
      door->Type("5");
      over = door->WaitForText("Press [Enter]", 10);
    }
    ASSERT_TRUE(over) << door->ScreenText();
    if (bowled) *bowled = LaneAndCard(*door);
    door->Type("\r");
    ASSERT_TRUE(door->WaitForText("Play Another")) << door->ScreenText();
    door->Type("n");
    ASSERT_TRUE(door->WaitForText("See High Scores")) << door->ScreenText();
    door->Type("n");
    EXPECT_EQ(door->WaitForExit(), 0) << b.Name;
  }

  // The player of a board as its player file has it.
  PlayerRecord Record(const Board& b) {
    std::string bytes = ReadText(b.Game() / "PLAYER.DAT");
    return DecodePlayerRecord(std::string_view(bytes).substr(0, kPlayerRecordSize));
  }

  // What a board's league board lists, row by row from row 12: "name|board".  The rows are
  // read once the last expected place is drawn (the title comes before the rows).
  std::vector<std::string> LeagueBoardRows(const Board& b, const std::vector<std::string>& want) {
    auto door = Visit(b, "Visitor Lane");
    if (!door) return {"(no door)"};
    door->Type("h");
    if (!door->WaitForText("[L] League Board")) return {"(no league key) " + door->ScreenText()};
    door->Type("l");
    if (!door->WaitForText("League Leader")) return {"(no league board) " + door->ScreenText()};
    const std::string lastName = want.empty() ? std::string() : want.back().substr(0, want.back().find('|'));
    if (!lastName.empty() && !door->WaitForText(lastName)) return {"(rows not drawn) " + door->ScreenText()};
    std::vector<std::string> rows;
    for (int r = 12; r <= 21; ++r) {
      std::string row = door->Row(r);
      if (row.find("LaNeRoLLeR/") != std::string::npos) break;
      std::string name = row.substr(3, 21), board = row.substr(24, 16);
      while (!name.empty() && name.back() == ' ') name.pop_back();
      while (!board.empty() && board.back() == ' ') board.pop_back();
      rows.push_back(name + "|" + board);
    }
    return rows;
  }

  std::string binkd;
  std::vector<std::string> asFtn;
  fs::path root;
  std::vector<Board> boards;
  pid_t hubPid = -1;
};

TEST_F(LeagueE2E, ThreeBoardsSeeOneLeagueAndAKilledTransferImportsNothing) {
  std::string zoneBowled;
  for (const Board& b : boards)
    ASSERT_NO_FATAL_FAILURE(PlayOneGame(b, b.Address == "2:250/18" ? &zoneBowled : nullptr));
  // Each member's packet waits in its outbound for the hub; the hub merged its own.
  for (size_t i = 1; i < boards.size(); ++i)
    ASSERT_TRUE(fs::exists(boards[i].Root / "outb/00fa0001.flo")) << boards[i].Name;

  ASSERT_NO_FATAL_FAILURE(StartHub());
  for (size_t i = 1; i < boards.size(); ++i) ASSERT_EQ(CronRun(boards[i]), 0) << boards[i].Name;
  EXPECT_EQ(Names(boards[0].Root / "inb/secure", ".LNP").size(), 2u);
  ASSERT_EQ(LeagueRun(boards[0]), 0);
  EXPECT_TRUE(Names(boards[0].Root / "inb/secure", ".LNP").empty()) << "the hub took both packets";
  for (size_t i = 1; i < boards.size(); ++i) {
    // The cron line again: the poll brings the merged table and the run after it takes it.
    ASSERT_EQ(CronRun(boards[i]), 0) << boards[i].Name;
    EXPECT_TRUE(Names(boards[i].Root / "inb/secure", ".LNT").empty()) << boards[i].Name;
    EXPECT_TRUE(fs::exists(boards[i].Game() / "LEAGUE.DAT")) << boards[i].Name;
    // The packet binkd sent (and, as ftn, could not delete in the game directory) is gone.
    EXPECT_TRUE(Names(boards[i].Game() / "LGSPOOL", ".LNP").empty()) << boards[i].Name;
  }

  // The right order: total pins, then high game, then the board's address.
  struct Place {
    PlayerRecord r;
    FtnAddress at;
    std::string board;
  };
  std::vector<Place> places;
  for (const Board& b : boards) places.push_back({Record(b), *ParseFtnAddress(b.Address), b.Name});
  std::sort(places.begin(), places.end(), [](const Place& a, const Place& b) {
    if (a.r.TotalPins != b.r.TotalPins) return a.r.TotalPins > b.r.TotalPins;
    if (a.r.HighGame != b.r.HighGame) return a.r.HighGame > b.r.HighGame;
    return a.at < b.at;
  });
  std::vector<std::string> want;
  for (const Place& p : places) want.push_back(StandingsName(p.r, false) + "|" + p.board);
  for (const Board& b : boards) EXPECT_EQ(LeagueBoardRows(b, want), want) << "the league board of " << b.Name;

  // The league's best games.  The first league file told each member that its hub reads games
  // (LGBEST.DAT); the Strike Zone's next run sends its packet again with its best game, the
  // hub passes it on, and on the Pin Palace it is replayed as it was bowled.
  const Board& zone = boards[2];
  ASSERT_TRUE(fs::exists(zone.Game() / "LGBEST.DAT"));
  ASSERT_EQ(CronRun(zone), 0);
  ASSERT_EQ(LeagueRun(boards[0]), 0);
  ASSERT_EQ(CronRun(boards[1]), 0);
  {
    auto door = Visit(boards[1], "Visitor Lane");
    ASSERT_TRUE(door);
    door->Type("h");
    ASSERT_TRUE(door->WaitForText("[R] Replays")) << door->ScreenText();
    door->Type("r");
    ASSERT_TRUE(door->WaitForText("[O] The league's best games")) << door->ScreenText();
    door->Type("o");
    ASSERT_TRUE(door->WaitForText("Strike Zone")) << door->ScreenText();
    char letter = 0;
    for (int r = 6; r <= 17 && !letter; ++r)
      if (door->Row(r).find("Strike Zone") != std::string::npos) letter = door->Row(r)[5];
    ASSERT_TRUE(letter >= 'A' && letter <= 'L') << door->ScreenText();
    EXPECT_NE(door->ScreenText().find("Hub Lanes"), std::string::npos) << "the hub's game is listed too";
    door->Type(std::string(1, static_cast<char>(letter - 'A' + 'a')) + "4");
    ASSERT_TRUE(door->WaitForText("Replay over.", 60000)) << door->ScreenText();
    EXPECT_EQ(LaneAndCard(*door), zoneBowled) << door->ScreenText();
  }

  // Kill the hub's binkd while it sends the Pin Palace a larger table: the partial file
  // stays binkd's, and the door imports nothing and keeps its table.
  StopHub();
  const Board& palace = boards[1];
  const std::string kept = ReadText(palace.Game() / "LEAGUE.DAT");
  const LeagueSigner palaceReads{*ParseFtnAddress(palace.Address), KeyOf(palace.Address)};
  std::optional<LeagueFile> keptTable = DecodeLeagueFile(kept, palaceReads).value;
  ASSERT_TRUE(keptTable);
  for (int n = 0; n < 6; ++n) {
    LeaguePacket p;
    p.league = "Pin Masters";
    p.board = "Far Board " + std::to_string(n);
    p.address = {2, 251, n + 1, 0};
    p.month = keptTable->month;
    p.sequence = 1;
    for (int i = 0; i < kPacketPlayersMax; ++i) {
      LeaguePlayer pl;
      pl.Name = "Far Player " + std::to_string(n * 100 + i);
      pl.LastPlayed = "01-01-2026";
      pl.TotalPins = 1 + i;
      pl.Games = 1;
      p.players.push_back(pl);
    }
    std::string far = FtnAddressText(p.address);
    WriteText(boards[0].Game() / "LGMEMBER.CTL", ReadText(boards[0].Game() / "LGMEMBER.CTL") + "MEMBER " + far +
                                                     "\r\nNAME " + p.board + "\r\nKEY " + KeyOf(far) + "\r\n");
    WriteText(boards[0].Root / "inb/secure" / ("far" + std::to_string(n) + ".LNP"), EncodeLeaguePacket(p, KeyOf(far)));
  }
  ASSERT_EQ(LeagueRun(boards[0]), 0);
  WriteBinkdConfigs(4000);
  ASSERT_NO_FATAL_FAILURE(StartHub());
  pid_t poll = Spawn(AsFtn({binkd, "-p", "-P", "2:250/1@fidonet", palace.Conf().string()}), palace.Root,
                     (root / "binkd-poll.out").string());
  bool partial = false;
  for (int i = 0; i < 500 && !partial; ++i) {
    // binkd keeps a file it is receiving in the guide's temp-inbound.
    for (const char* d : {"inb/secure", "inb/tmp"})
      for (const auto& e : fs::directory_iterator(palace.Root / d))
        if (e.is_regular_file() && e.path().extension() != ".LNT" && e.file_size() >= 4000) partial = true;
    if (!partial) usleep(20000);
  }
  StopHub(SIGKILL);
  WaitChild(poll, 10000);
  ASSERT_TRUE(partial) << "a part of the table arrived before the kill";
  EXPECT_TRUE(Names(palace.Root / "inb/secure", ".LNT").empty()) << "binkd names a file only once it has all of it";
  ASSERT_EQ(LeagueRun(palace), 0);
  EXPECT_EQ(ReadText(palace.Game() / "LEAGUE.DAT"), kept) << "nothing partial was imported";
  EXPECT_FALSE(fs::exists(palace.Root / "inb/secure/bad")) << "nothing was even refused: the door never saw it";

  // binkd again, at full speed: the transfer is finished and the larger table taken.  The
  // killed binkd left its busy flag for the Pin Palace, which its kill-old-bsy would clear only
  // after its time; the hub's next lnroll /LEAGUE (the guide's cron line) takes it away, since
  // the binkd that made it is gone, and the next poll delivers.
  std::string flags;
  for (const char* ext : {".bsy", ".csy"})
    if (fs::exists(boards[0].Root / ("outb/00fa0011" + std::string(ext)))) flags += ext;
  EXPECT_FALSE(flags.empty()) << "the killed binkd left a flag";
  ASSERT_EQ(LeagueRun(boards[0]), 0);
  EXPECT_FALSE(fs::exists(boards[0].Root / "outb/00fa0011.bsy"));
  EXPECT_FALSE(fs::exists(boards[0].Root / "outb/00fa0011.csy"));
  WriteBinkdConfigs(0);
  ASSERT_NO_FATAL_FAILURE(StartHub());
  ASSERT_EQ(Poll(palace), 0);
  ASSERT_EQ(LeagueRun(palace), 0);
  std::optional<LeagueFile> now = DecodeLeagueFile(ReadText(palace.Game() / "LEAGUE.DAT"), palaceReads).value;
  ASSERT_TRUE(now);
  EXPECT_EQ(now->boards.size(), 9u);
}

}  // namespace
}  // namespace lnr::e2e
