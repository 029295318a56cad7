// The league's exchange on disk: a member's packet queued for binkd, the hub's merge of what
// its inbound holds and its league file queued for every member, a member keeping the last
// good table; refused files go to bad/ with one log line and change nothing.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/time.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <map>

#include "door/clock.h"
#include "door/door_config.h"
#include "door/door_state.h"
#include "door/sysop_log.h"
#include "league/league_exchange.h"
#include "league/league_games.h"
#include "league/league_members.h"
#include "league/league_table.h"
#include "players/player_file.h"
#include "players/replay_file.h"
#include "players/winners.h"
#include "support/failing_directory_reads.h"
#include "support/fake_clock.h"
#include "support/league_calls_lent.h"
#include "support/scratch_dir.h"

namespace lnr {
namespace {

using test::Exists;
using test::ReadBytes;
using test::WriteBytes;
namespace fs = std::filesystem;

constexpr char kKey[] = "pins and needles";  // 2:250/17's own key, shared with the hub
constexpr char kHubKey[] = "the hub's own key";

// Each member's key, as the hub's members list gives it.
std::string KeyOf(const FtnAddress& a) { return a.node == 17 ? kKey : "key of node " + std::to_string(a.node); }
LeagueSigner SignerOf(const FtnAddress& a) { return {a, KeyOf(a)}; }
const LeagueSigner kHubSigner{{2, 250, 1, 0}, kHubKey};

const DateTime kChristmasEve{2026, 12, 24, 10, 15, 0, 0, 4};

PlayerRecord Record(const char* name, int16_t pins, int16_t high) {
  PlayerRecord r = MakePlayerRecord(name, "", 3);
  r.TotalPins = pins;
  r.HighGame = high;
  r.Average = static_cast<int16_t>(pins / 3);
  r.Games = 3;
  r.LastPlayed = "12-24-2026";
  return r;
}

std::vector<std::string> Listing(const std::string& dir) {
  std::vector<std::string> names;
  std::error_code ec;
  for (const auto& e : fs::directory_iterator(dir, ec)) names.push_back(e.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

// A game of the test's month (or another), as REPLAYS.DAT keeps it.
GameRecord Bowled(const char* owner, int score, int month = 12) {
  GameRecord r;
  r.owner = r.shown = owner;
  r.score = static_cast<int16_t>(score);
  r.year = 2026;
  r.month = static_cast<uint8_t>(month);
  r.day = 24;
  r.Balls = {{static_cast<uint32_t>(score), 4, {{'4', 2}, {' ', 5}}}};
  return r;
}

int CountLines(const std::string& text, const std::string& part) {
  int n = 0;
  for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
  return n;
}

class LeagueExchange : public ::testing::Test {
 protected:
  void SetUp() override {
    clock.now = kChristmasEve;
    SetDoorClock(&clock);
    SetSyslogEnabled(false);
    StartSysopLog();
    fs::create_directories("out");
    fs::create_directories("in");
    UseBoard("2:250/17", "The Pin Palace");
  }
  void TearDown() override {
    SetDoorClock(nullptr);
    ResetSysopLog();
    ResetDoorState();
  }
  test::LeagueCallsLent lent;  // the turn of the month tells the league
  void UseBoard(const char* address, const char* name, const char* hub = "2:250/1") {
    DoorConfig& c = Config();
    c.league = "Pin Masters";
    c.leagueBoard = name;
    c.leagueAddr = address;
    c.leagueHub = hub;
    c.leagueKey = std::string(address) == "2:250/1" ? std::string(kHubKey) : KeyOf(*ParseFtnAddress(address));
    c.leagueOut = dir.Path() + "/out";
    c.leagueIn = dir.Path() + "/in";
    settings = *LeagueSettingsFrom(c);
  }
  void WritePlayers(std::initializer_list<PlayerRecord> players) {
    std::string bytes;
    for (const auto& p : players) bytes += EncodePlayerRecord(p);
    WriteBytes(kPlayerFile, bytes);
    // Dated by the test's clock, as the door's save would date it.
    struct tm t {};
    t.tm_year = clock.now.year - 1900;
    t.tm_mon = clock.now.month - 1;
    t.tm_mday = clock.now.day;
    t.tm_hour = clock.now.hour;
    t.tm_min = clock.now.minute;
    t.tm_isdst = -1;
    struct timeval times[2] = {{mktime(&t), 0}, {mktime(&t), 0}};
    utimes(kPlayerFile, times);
  }
  // The hub with its members list: nodes 17 to 20 of net 250.
  void UseHub() {
    UseBoard("2:250/1", "Hub Lanes", "2:250/1");
    std::vector<LeagueMember> members;
    for (int node = 17; node <= 20; ++node)
      members.push_back({{2, 250, node, 0}, "Board " + std::to_string(node), KeyOf({2, 250, node, 0})});
    WriteBytes(kLeagueMembersFile, LeagueMembersText(members));
  }
  // A member's packet as it arrives in the hub's inbound, signed with that member's key.
  void Arrive(const std::string& name, const LeaguePacket& p, std::string key = "") {
    WriteBytes("in/" + name, EncodeLeaguePacket(p, key.empty() ? KeyOf(p.address) : key));
  }
  LeaguePacket Packet(FtnAddress from, uint64_t seq, int pins, std::string month = "2026-12") {
    LeaguePacket p;
    p.league = "Pin Masters";
    p.board = "Name in the packet";  // the hub's list names the board
    p.address = from;
    p.month = std::move(month);
    p.sequence = seq;
    LeaguePlayer pl;
    pl.Name = "Player " + std::to_string(from.node);
    pl.LastPlayed = "12-24-2026";
    pl.TotalPins = pins;
    pl.Games = 2;
    p.players = {pl};
    return p;
  }
  std::string Log() { return ReadBytes("LNROLL1.LOG"); }
  // The packet this member has queued for its hub.
  LeaguePacket Queued() {
    const std::string attach = ReadBytes("out/00fa0001.flo");
    LeagueRead<LeaguePacket> p = DecodeLeaguePacket(ReadBytes(attach.substr(1, attach.size() - 2)), kKey);
    EXPECT_TRUE(p.value) << p.error;
    return p.value.value_or(LeaguePacket{});
  }
  // LNROLL.CTL with this board's league lines, for lnroll /LEAGUE.
  void WriteControlFile() {
    const DoorConfig& c = Config();
    WriteBytes("LNROLL.CTL", "SYSOPFIRST Test\r\nSYSOPLAST Sysop\r\nBBSNAME Palace\r\nLEAGUE " + c.league +
                                 "\r\nLEAGUEBOARD " + c.leagueBoard + "\r\nLEAGUEADDR " + c.leagueAddr +
                                 "\r\nLEAGUEHUB " + c.leagueHub + "\r\nLEAGUEKEY " + c.leagueKey + "\r\nLEAGUEOUT " +
                                 c.leagueOut + "\r\nLEAGUEIN " + c.leagueIn + "\r\n");
  }

  test::ScratchDir dir;
  test::FakeClock clock;
  LeagueSettings settings;
};

TEST(LeagueSettingsTest, RefusesUnusableSettingsAndNamesTheOutbound) {
  DoorConfig c;
  c.league = "L";
  c.leagueBoard = "B";
  c.leagueAddr = "1:2/3";
  c.leagueKey = "k";
  c.leagueOut = "/o/";
  c.leagueIn = "/i";
  std::string why;
  auto s = LeagueSettingsFrom(c, &why);
  ASSERT_TRUE(s) << why;
  EXPECT_TRUE(s->IsHub()) << "no LEAGUEHUB: this board is the hub";
  EXPECT_EQ(OutboundBase(*s, {1, 2, 3, 0}), "/o/00020003");
  EXPECT_EQ(OutboundBase(*s, {1, 255, 16, 7}), "/o/00ff0010.pnt/00000007");
  EXPECT_EQ(OutboundBase(*s, {21, 1, 100, 0}), "/o.015/00010064");
  struct Case {
    const char* what;
    void (*spoil)(DoorConfig&);
  } cases[] = {
      {"address", [](DoorConfig& d) { d.leagueAddr = "../../x"; }},
      {"hub", [](DoorConfig& d) { d.leagueHub = "1:2/3/../"; }},
      {"key", [](DoorConfig& d) { d.leagueKey.clear(); }},
      {"inbound", [](DoorConfig& d) { d.leagueIn.clear(); }},
      {"board", [](DoorConfig& d) { d.leagueBoard = "\x1B\x1B"; }},
  };
  for (const Case& k : cases) {
    DoorConfig spoilt = c;
    k.spoil(spoilt);
    why.clear();
    EXPECT_FALSE(LeagueSettingsFrom(spoilt, &why)) << k.what;
    EXPECT_FALSE(why.empty()) << k.what;
  }
}

TEST_F(LeagueExchange, MemberQueuesOnePacketAMinuteAndANewerOneReplacesItsWaitingPacket) {
  WritePlayers({Record("Ann Alley", 612, 200), Record("No Pins", 0, 0), Record("Bob Gutter", 404, 180)});
  ASSERT_TRUE(LeagueExport(settings, ExportReason::AfterGame));
  const std::string flo = "out/00fa0001.flo";
  std::string attach = ReadBytes(flo);
  ASSERT_EQ(CountLines(attach, "\n"), 1) << attach;
  ASSERT_EQ(attach.substr(0, 1), "^");
  std::string packetPath = attach.substr(1, attach.size() - 2);
  LeagueRead<LeaguePacket> sent = DecodeLeaguePacket(ReadBytes(packetPath), kKey);
  ASSERT_TRUE(sent.value) << sent.error;
  EXPECT_EQ(packetPath, dir.Path() + "/LGSPOOL/LNRP2_250_17_0_202612_" + std::to_string(sent.value->sequence) + ".LNP");
  ASSERT_EQ(sent.value->players.size(), 2u);
  EXPECT_EQ(sent.value->players[0].Name, "Ann Alley");
  EXPECT_EQ(sent.value->month, "2026-12");
  EXPECT_FALSE(Exists("out/00fa0001.bsy")) << "the busy flag is let go";

  // A second node finishing in the same minute: no second packet, the game waits.
  clock.now.second = 30;
  EXPECT_FALSE(LeagueExport(settings, ExportReason::AfterGame));
  EXPECT_EQ(ReadBytes(flo), attach);
  EXPECT_FALSE(LeagueExport(settings, ExportReason::Pending));

  // A minute on, the waiting game goes out and the unsent packet is replaced, not added.
  WriteBytes(flo, "^/var/spool/other/file.pkt\n" + attach);
  clock.now.minute = 16;
  clock.now.second = 31;
  ASSERT_TRUE(LeagueExport(settings, ExportReason::Pending));
  std::string now = ReadBytes(flo);
  ASSERT_TRUE(now.starts_with("^/var/spool/other/file.pkt\n^" + dir.Path() + "/LGSPOOL/LNRP2_250_17_0_202612_")) << now;
  EXPECT_EQ(CountLines(now, "\n"), 2) << now;
  EXPECT_FALSE(Exists(packetPath));
  EXPECT_EQ(Listing("LGSPOOL").size(), 1u);
  EXPECT_FALSE(LeagueExport(settings, ExportReason::Pending)) << "nothing waits any more";
}

TEST_F(LeagueExchange, AGameSavedWhileAnotherNodeExportsWaitsForTheNextPacket) {
  WritePlayers({Record("Ann Alley", 612, 200)});
  int other = open("LGEXPORT.LCK", O_RDWR | O_CREAT, 0664);  // another node, making a packet
  struct flock fl {};
  fl.l_type = F_WRLCK;
  fl.l_whence = SEEK_SET;
  ASSERT_EQ(fcntl(other, F_OFD_SETLK, &fl), 0);
  EXPECT_FALSE(LeagueExport(settings, ExportReason::AfterGame)) << "no waiting behind it";
  EXPECT_TRUE(Exists("LGPEND.FLG"));
  close(other);
  EXPECT_TRUE(LeagueExport(settings, ExportReason::Pending));
  EXPECT_FALSE(Exists("LGPEND.FLG"));
  EXPECT_FALSE(LeagueExport(settings, ExportReason::Event)) << "this month's packet went, nothing waits";
}

TEST_F(LeagueExchange, AMailerSessionHoldingTheBusyFlagLeavesThePacketWaiting) {
  WritePlayers({Record("Ann Alley", 612, 200)});
  WriteBytes("out/00fa0001.bsy", "binkd\n");
  EXPECT_FALSE(LeagueExport(settings, ExportReason::AfterGame));
  EXPECT_FALSE(Exists("out/00fa0001.flo"));
  EXPECT_EQ(Listing("LGSPOOL").size(), 1u) << "the packet waits in the spool";
  fs::remove("out/00fa0001.bsy");
  clock.now.minute = 17;
  EXPECT_TRUE(LeagueExport(settings, ExportReason::Pending));
  EXPECT_TRUE(Exists("out/00fa0001.flo"));
  EXPECT_EQ(Listing("LGSPOOL").size(), 1u) << "the one never queued is swept";

  // A flag left by a mailer that is no longer running does not hold the queue for ever.
  pid_t gone = fork();
  if (gone == 0) _exit(0);
  waitpid(gone, nullptr, 0);
  WriteBytes("out/00fa0001.bsy", std::to_string(gone) + "\n");
  WritePlayers({Record("Ann Alley", 700, 200)});
  clock.now.minute = 19;
  EXPECT_TRUE(LeagueExport(settings, ExportReason::AfterGame));
  EXPECT_FALSE(Exists("out/00fa0001.bsy"));
  EXPECT_NE(Log().find("which is gone"), std::string::npos);
}

TEST_F(LeagueExchange, AFloThatCannotBeReadIsNeverWrittenOver) {
  WriteBytes("SECRET.DAT", "the door user's own file\n");
  struct Case {
    const char* what;
    void (*plant)();
    mode_t type;
  } cases[] = {
      // Not readable as a file (the mailer's, with its own mail in it, as far as the door knows).
      {"fifo", [] { ASSERT_EQ(mkfifo("out/00fa0001.flo", 0600), 0); }, S_IFIFO},
      // A link planted in the mailer's outbound: never read or written through.
      {"link", [] { fs::create_symlink(fs::absolute("SECRET.DAT"), "out/00fa0001.flo"); }, S_IFLNK},
  };
  for (const Case& c : cases) {
    WritePlayers({Record("Ann Alley", 612, 200)});
    c.plant();
    clock.now.minute += 2;
    EXPECT_FALSE(LeagueExport(settings, ExportReason::AfterGame)) << c.what;
    struct stat st {};
    ASSERT_EQ(lstat("out/00fa0001.flo", &st), 0) << c.what;
    EXPECT_EQ(st.st_mode & S_IFMT, c.type) << c.what << ": left as it was";
    EXPECT_EQ(ReadBytes("SECRET.DAT"), "the door user's own file\n") << c.what;
    EXPECT_TRUE(Exists("LGPEND.FLG")) << c.what << ": the game waits for the next try";
    EXPECT_NE(Log().find("cannot read " + dir.Path() + "/out/00fa0001.flo"), std::string::npos) << Log();
    EXPECT_FALSE(Exists("out/00fa0001.bsy")) << c.what;
    fs::remove("out/00fa0001.flo");
  }
}

TEST_F(LeagueExchange, TheTurnOfTheMonthSendsTheEndingMonthsLastPacket) {
  WritePlayers({Record("Ann Alley", 612, 200)});
  struct tm nov {};
  nov.tm_year = 2026 - 1900;
  nov.tm_mon = 10;
  nov.tm_mday = 30;
  nov.tm_hour = 23;
  nov.tm_isdst = -1;
  struct timeval times[2] = {{mktime(&nov), 0}, {mktime(&nov), 0}};
  ASSERT_EQ(utimes(kPlayerFile, times), 0);
  clock.now = {2026, 12, 1, 0, 5, 0, 0, 2};
  CheckMonthRollover();
  EXPECT_FALSE(Exists(kPlayerFile)) << "the month turned";
  std::string attach = ReadBytes("out/00fa0001.flo");
  ASSERT_EQ(CountLines(attach, "\n"), 1) << attach;
  LeagueRead<LeaguePacket> sent = DecodeLeaguePacket(ReadBytes(attach.substr(1, attach.size() - 2)), kKey);
  ASSERT_TRUE(sent.value) << sent.error;
  EXPECT_EQ(sent.value->month, "2026-11");
  // December's first packet does not take November's closing one off the queue.
  WritePlayers({Record("Cat Curve", 90, 90)});
  ASSERT_TRUE(LeagueExport(settings, ExportReason::Event));
  attach = ReadBytes("out/00fa0001.flo");
  EXPECT_EQ(CountLines(attach, "_202611_"), 1) << attach;
  EXPECT_EQ(CountLines(attach, "_202612_"), 1) << attach;
  ASSERT_EQ(sent.value->players.size(), 1u);
  EXPECT_EQ(sent.value->players[0].TotalPins, 612);
}

TEST_F(LeagueExchange, TheEventJustAfterMidnightSendsLastMonthAsLastMonth) {
  // The guide's cron line at 00:05 on the 1st, before any caller: December's games go as
  // December's closing packet, and January's first packet holds only January's (none).
  WritePlayers({Record("Cat Curve", 223, 200), Record("Bob Gutter", 83, 83)});
  struct tm dec {};
  dec.tm_year = 2026 - 1900;
  dec.tm_mon = 11;
  dec.tm_mday = 31;
  dec.tm_hour = 22;
  dec.tm_isdst = -1;
  struct timeval times[2] = {{mktime(&dec), 0}, {mktime(&dec), 0}};
  ASSERT_EQ(utimes(kPlayerFile, times), 0);
  WriteControlFile();
  clock.now = {2027, 1, 1, 0, 5, 0, 0, 5};
  EXPECT_EQ(RunLeagueEvent(), 0);
  EXPECT_FALSE(Exists(kPlayerFile)) << "the month turned first";
  std::string attach = ReadBytes("out/00fa0001.flo");
  ASSERT_EQ(CountLines(attach, "\n"), 2) << attach;
  std::map<std::string, LeaguePacket> sent;
  for (size_t at = 0; at < attach.size();) {
    size_t end = attach.find('\n', at);
    LeagueRead<LeaguePacket> p = DecodeLeaguePacket(ReadBytes(attach.substr(at + 1, end - at - 1)), kKey);
    ASSERT_TRUE(p.value) << p.error;
    sent[p.value->month] = *p.value;
    at = end + 1;
  }
  ASSERT_EQ(sent.count("2026-12"), 1u);
  ASSERT_EQ(sent["2026-12"].players.size(), 2u);
  EXPECT_EQ(sent["2026-12"].players[0].Name, "Cat Curve");
  EXPECT_EQ(sent["2026-12"].players[0].TotalPins, 223);
  ASSERT_EQ(sent.count("2027-01"), 1u);
  EXPECT_TRUE(sent["2027-01"].players.empty());
  EXPECT_GT(sent["2027-01"].sequence, sent["2026-12"].sequence);
}

TEST_F(LeagueExchange, SentSpoolFilesAreSweptAndEachFailureIsLoggedAsWhatItIs) {
  WriteControlFile();
  WritePlayers({Record("Ann Alley", 612, 200)});
  ASSERT_TRUE(LeagueExport(settings, ExportReason::AfterGame));
  ASSERT_EQ(Listing("LGSPOOL").size(), 1u);
  // binkd sent it and took it off the .flo, but may not delete in the game directory.
  fs::remove("out/00fa0001.flo");
  EXPECT_EQ(RunLeagueEvent(), 0);
  EXPECT_EQ(Listing("LGSPOOL"), std::vector<std::string>{}) << "swept by the next run";
  EXPECT_NE(Log().find("nothing to send"), std::string::npos);

  // An outbound the door cannot write in: said as such, and the run says the packet waits.
  fs::remove_all("out");
  WriteBytes("out", "not a directory");
  clock.now.minute = 30;
  WritePlayers({Record("Ann Alley", 700, 200)});
  EXPECT_FALSE(LeagueExport(settings, ExportReason::AfterGame));
  EXPECT_NE(Log().find("cannot make " + dir.Path() + "/out/00fa0001.bsy"), std::string::npos) << Log();
  EXPECT_EQ(RunLeagueEvent(), 0);
  EXPECT_NE(Log().find("a packet waits to be queued"), std::string::npos) << Log();

  // A refused file that cannot go to bad/ is said to be removed, not moved.
  WriteBytes("in/bad", "not a directory");
  WriteBytes("in/stray.LNP", "junk");
  EXPECT_EQ(LeagueImport(settings), 0);
  EXPECT_FALSE(Exists("in/stray.LNP"));
  EXPECT_NE(Log().find("stray.LNP refused (a packet sent to a member), removed (bad/ cannot be written)"),
            std::string::npos)
      << Log();
}

TEST_F(LeagueExchange, HubMergesGoodPacketsAndMovesEveryOtherToBad) {
  UseHub();
  WritePlayers({Record("Hal Hub", 300, 150)});
  ASSERT_TRUE(LeagueExport(settings, ExportReason::AfterGame));  // the hub merges its own
  LeaguePacket a = Packet({2, 250, 17, 0}, 5, 612);
  LeaguePacket b = Packet({2, 250, 18, 0}, 9, 404);
  Arrive("LNRP2_250_17_0_5.LNP", a);
  Arrive("LNRP2_250_18_0_9.LNP", b);
  LeaguePacket replay = Packet({2, 250, 17, 0}, 5, 999);
  LeaguePacket older = Packet({2, 250, 17, 0}, 6, 999, "2026-11");
  LeaguePacket future = Packet({2, 250, 19, 0}, 1, 999, "2027-02");
  LeaguePacket nextMonth = Packet({2, 250, 19, 0}, 2, 999, "2027-01");  // a member whose clock is ahead
  LeaguePacket stranger = Packet({2, 250, 20, 0}, 1, 999);
  stranger.league = "Other League";
  LeaguePacket inHubsName = Packet({2, 250, 1, 0}, 99, 999);
  LeaguePacket lockOut = Packet({2, 250, 18, 0}, 999999999999999999u, 999);
  LeaguePacket oldVersion = Packet({2, 250, 18, 0}, 10, 999);
  Arrive("LNRP2_250_17_0_5.LNP.1.LNP", replay);
  Arrive("old.lnp", older);
  Arrive("future.LNP", future);
  Arrive("next.LNP", nextMonth);
  Arrive("stranger.LNP", stranger);
  // 18's packet signed with 17's key: one member speaking for another.
  Arrive("forged.LNP", Packet({2, 250, 18, 0}, 10, 999), kKey);
  Arrive("phantom.LNP", Packet({2, 250, 21, 0}, 1, 999), kKey);  // a board the hub does not know
  Arrive("hubname.LNP", inHubsName, kKey);
  Arrive("lockout.LNP", lockOut);
  std::string v1 = EncodeLeaguePacket(oldVersion, KeyOf(oldVersion.address));
  v1.replace(0, 18, "LNRLEAGUE PACKET 1");
  WriteBytes("in/v1.LNP", v1);
  std::string cut = EncodeLeaguePacket(Packet({2, 250, 19, 0}, 3, 999), KeyOf({2, 250, 19, 0}));
  WriteBytes("in/cut.LNP", cut.substr(0, cut.size() / 2));
  WriteBytes("in/huge.LNP", std::string(kPacketBytesMax + 1, 'x'));
  WriteBytes("in/binkd.dt", "partial transfer, not ours");
  WriteBytes("in/.LNRP2_250_17_0_7.LNP", "a dot-file: the mailer's, never read");

  EXPECT_EQ(LeagueImport(settings), 2);
  std::optional<LeagueTable> table = ReadLeagueTable(kLeagueTableFile, kHubSigner);
  ASSERT_TRUE(table);
  std::vector<std::string> order;
  for (const LeagueStanding& r : table->rows) order.push_back(r.player.Name + "@" + r.board);
  EXPECT_EQ(order, (std::vector<std::string>{"Player 17@Board 17", "Player 18@Board 18", "Hal Hub@Hub Lanes"}))
      << "each board by the name the hub's list gives it";
  EXPECT_EQ(Listing("in"), (std::vector<std::string>{".LNRP2_250_17_0_7.LNP", "bad", "binkd.dt", "next.LNP"}));
  EXPECT_EQ(Listing("in/bad").size(), 11u);
  std::string log = Log();
  EXPECT_EQ(CountLines(log, "refused"), 11) << log;
  for (const char* why :
       {"not above 5", "another month", "still to come", "another league", "bad signature", "hub's own name",
        "too large", "2:250/21 is not in LGMEMBER.CTL", "too far ahead", "version 1 (this board reads version 2)"})
    EXPECT_NE(log.find(why), std::string::npos) << why;
  for (const char* key : {kKey, kHubKey, "key of node"}) EXPECT_EQ(log.find(key), std::string::npos) << "no key logged";

  // The real 18 is not locked out by the far-ahead packet.
  clock.now.minute = 20;
  Arrive("b2.LNP", Packet({2, 250, 18, 0}, 11, 450));
  EXPECT_EQ(LeagueImport(settings), 1);

  // The league file goes to every member of the list, signed once for each: one file on disk,
  // the members' names links to it.
  table = ReadLeagueTable(kLeagueTableFile, kHubSigner);
  ASSERT_TRUE(table);
  const std::string seq = std::to_string(table->file.sequence);
  for (int node : {17, 18, 19, 20}) {
    std::string flo = "out/00fa00" + std::to_string(node - 17 + 11) + ".flo";
    std::string attach = ReadBytes(flo);
    ASSERT_EQ(CountLines(attach, "\n"), 1) << flo << ": the older league file is replaced";
    LeagueRead<LeagueFile> f = DecodeLeagueFile(ReadBytes(attach.substr(1, attach.size() - 2)),
                                                SignerOf({2, 250, node, 0}));
    ASSERT_TRUE(f.value) << f.error;
    EXPECT_EQ(f.value->boards.size(), 3u);
  }
  EXPECT_FALSE(Exists("out/00fa0001.flo")) << "nothing is queued to the hub itself";
  struct stat st {};
  ASSERT_EQ(stat(("LGSPOOL/LNRT2_250_17_0_" + seq + ".LNT").c_str(), &st), 0);
  EXPECT_EQ(st.st_nlink, 4u);
  EXPECT_EQ(Listing("LGSPOOL").size(), 4u) << "the superseded league files are gone";
}

TEST_F(LeagueExchange, AMemberLeftOffTheQueueIsQueuedAtTheNextRun) {
  UseHub();
  WriteBytes("out/00fa0012.bsy", "binkd\n");  // 18's mailer in a session with the hub
  Arrive("a.LNP", Packet({2, 250, 17, 0}, 1, 612));
  ASSERT_EQ(LeagueImport(settings), 1);
  EXPECT_TRUE(Exists("out/00fa0011.flo"));
  EXPECT_FALSE(Exists("out/00fa0012.flo"));
  fs::remove("out/00fa0012.bsy");
  EXPECT_EQ(LeagueImport(settings), 0);  // lnroll /LEAGUE with nothing new
  ASSERT_TRUE(Exists("out/00fa0012.flo"));
  std::string attach = ReadBytes("out/00fa0012.flo");
  LeagueRead<LeagueFile> f = DecodeLeagueFile(ReadBytes(attach.substr(1, attach.size() - 2)),
                                              SignerOf({2, 250, 18, 0}));
  ASSERT_TRUE(f.value) << f.error;
  EXPECT_EQ(f.value->sequence, ReadLeagueTable(kLeagueTableFile, kHubSigner)->file.sequence);
  EXPECT_EQ(CountLines(ReadBytes("out/00fa0011.flo"), "\n"), 1) << "17 had it already";
}

TEST_F(LeagueExchange, APacketLeavesTheInboundOnlyOnceItsMergeIsWritten) {
  UseHub();
  struct Case {
    const char* what;
    void (*spoil)();
    const char* logged;
  } cases[] = {
      // A link to a folder that is not there: LEAGUE.DAT cannot be written.
      {"unwritable", [] { fs::create_symlink("gone/LEAGUE.DAT", kLeagueTableFile); }, "cannot write LEAGUE.DAT"},
      // There but not readable now: never rebuilt over.
      {"unreadable", [] { fs::create_directory(kLeagueTableFile); }, "cannot read LEAGUE.DAT"},
  };
  for (const Case& c : cases) {
    fs::remove_all(kLeagueTableFile);
    Arrive("a.LNP", Packet({2, 250, 17, 0}, 1, 612));
    c.spoil();
    EXPECT_EQ(LeagueImport(settings), 0) << c.what;
    EXPECT_TRUE(Exists("in/a.LNP")) << c.what;
    EXPECT_NE(Log().find(c.logged), std::string::npos) << c.what << Log();
    fs::remove_all(kLeagueTableFile);
    EXPECT_EQ(LeagueImport(settings), 1) << c.what;
    EXPECT_FALSE(Exists("in/a.LNP")) << c.what;
    EXPECT_EQ(ReadLeagueTable(kLeagueTableFile, kHubSigner)->rows.size(), 1u) << c.what;
  }
}

// An inbound directory whose listing fails, at once or part-way, is logged and takes nothing
// this run: no packet is missed or half-taken, the next run merges them.
TEST_F(LeagueExchange, AnInboundThatCannotBeListedIsLoggedAndTriedAgain) {
  UseHub();
  Arrive("LNRP2_250_17_0_5.LNP", Packet({2, 250, 17, 0}, 5, 612));
  Arrive("LNRP2_250_18_0_9.LNP", Packet({2, 250, 18, 0}, 9, 404));
  for (int after : {0, 3}) {
    test::FailingDirectoryReads failing(after);
    EXPECT_EQ(LeagueImport(settings), 0) << after;
  }
  EXPECT_EQ(Listing("in"), (std::vector<std::string>{"LNRP2_250_17_0_5.LNP", "LNRP2_250_18_0_9.LNP"}));
  EXPECT_NE(Log().find("league: cannot list " + settings.inDir + ": Value too large"), std::string::npos) << Log();
  EXPECT_EQ(LeagueImport(settings), 2);
}

TEST_F(LeagueExchange, HubKeepsLastMonthOpenThroughTheGraceAndThenDecidesItsWinner) {
  UseHub();
  Arrive("a.LNP", Packet({2, 250, 17, 0}, 1, 612));
  ASSERT_EQ(LeagueImport(settings), 1);
  clock.now = {2027, 1, 2, 9, 0, 0, 0, 6};
  Arrive("b.LNP", Packet({2, 250, 18, 0}, 2, 50, "2027-01"));
  ASSERT_EQ(LeagueImport(settings), 1);
  std::optional<LeagueTable> t = ReadLeagueTable(kLeagueTableFile, kHubSigner);
  ASSERT_TRUE(t);
  EXPECT_EQ(t->file.month, "2027-01");
  EXPECT_EQ(t->file.lastWinner, (LeagueWinner{"Player 17", "Board 17", 612}));
  ASSERT_EQ(t->rows.size(), 1u) << "last month's players are not this month's";
  EXPECT_EQ(t->file.boards.size(), 2u) << "the boards stay listed";

  // 18's closing December packet, late, still counts and makes it last month's winner.
  Arrive("late.LNP", Packet({2, 250, 18, 0}, 1, 700, "2026-12"));
  ASSERT_EQ(LeagueImport(settings), 1);
  t = ReadLeagueTable(kLeagueTableFile, kHubSigner);
  EXPECT_EQ(t->file.lastWinner, (LeagueWinner{"Player 18", "Board 18", 700}));
  ASSERT_EQ(t->rows.size(), 1u);
  EXPECT_EQ(t->rows[0].player.TotalPins, 50) << "December's games stay out of January";

  // The grace over, the winner is decided and sent; December is closed.
  clock.now = {2027, 1, 4, 0, 5, 0, 0, 1};
  const uint64_t before = t->file.sequence;
  EXPECT_EQ(LeagueImport(settings), 0);
  t = ReadLeagueTable(kLeagueTableFile, kHubSigner);
  EXPECT_GT(t->file.sequence, before) << "a league file with the decided winner goes out";
  EXPECT_EQ(t->file.lastWinner, (LeagueWinner{"Player 18", "Board 18", 700}));
  EXPECT_FALSE(Exists("LGLAST.DAT"));
  Arrive("later.LNP", Packet({2, 250, 19, 0}, 1, 9000, "2026-12"));
  EXPECT_EQ(LeagueImport(settings), 0);
  EXPECT_NE(Log().find("later.LNP refused (another month"), std::string::npos);
}

TEST_F(LeagueExchange, HubWithALostTableStartsAgainAndItsMembersSendAgain) {
  UseHub();
  clock.now.minute = 40;
  Arrive("a.LNP", Packet({2, 250, 17, 0}, 7, 612));
  ASSERT_EQ(LeagueImport(settings), 1);
  fs::remove(kLeagueTableFile);  // lost
  clock.now.minute = 41;
  Arrive("b.LNP", Packet({2, 250, 18, 0}, 3, 404));
  ASSERT_EQ(LeagueImport(settings), 1);
  // The member takes the new table (its count from the hub's clock is above the lost one's)
  // and, not listed in it, sends its players again.
  std::string attach = ReadBytes("out/00fa0011.flo");
  std::string table = ReadBytes(attach.substr(1, attach.size() - 2));
  LeagueFile sent = *DecodeLeagueFile(table, SignerOf({2, 250, 17, 0})).value;
  EXPECT_EQ(sent.boards.size(), 1u) << "only 18 so far";
  UseBoard("2:250/17", "The Pin Palace");
  fs::remove(kLeagueTableFile);  // the hub's, in this one directory
  WriteBytes("in/LNRT2_250_17_0_" + std::to_string(sent.sequence) + ".LNT", table);
  WriteBytes(kLeagueStateFile, "SEQUENCE 7\r\nEXPORTED 0\r\nMONTH 2026-12\r\n");
  WritePlayers({Record("Ann Alley", 612, 200)});
  EXPECT_EQ(LeagueImport(settings), 1);
  EXPECT_TRUE(Exists("LGPEND.FLG")) << "the hub's answer: send again";
}

TEST_F(LeagueExchange, MemberKeepsTheNewestGoodTableAndNeverLosesIt) {
  LeagueFile f;
  f.league = "Pin Masters";
  f.hub = {2, 250, 1, 0};
  f.month = "2026-12";
  f.sequence = 4;
  f.boards = {{{2, 250, 1, 0}, "Hub Lanes", 3, "2026-12-24 10:15", {}}};
  const std::vector<LeagueSigner> signers{kHubSigner, SignerOf({2, 250, 17, 0}), SignerOf({2, 250, 18, 0})};
  LeagueFile newer = f;
  newer.sequence = 5;
  WriteBytes("in/LNRT2_250_17_0_4.LNT", EncodeLeagueFile(f, signers));
  WriteBytes("in/LNRT2_250_17_0_5.LNT", EncodeLeagueFile(newer, signers));
  EXPECT_EQ(LeagueImport(settings), 2);
  const std::string kept = ReadBytes(kLeagueTableFile);
  EXPECT_EQ(kept, EncodeLeagueFile(newer, signers));

  LeagueFile fromElsewhere = newer;
  fromElsewhere.sequence = 6;
  fromElsewhere.hub = {2, 250, 99, 0};
  LeagueFile lastMonth = newer;
  lastMonth.sequence = 7;
  lastMonth.month = "2026-11";
  LeagueFile byAnotherMember = newer;  // 18 making a table for 17 with the only key it has
  byAnotherMember.sequence = 8;
  LeagueFile lockOut = newer;
  lockOut.sequence = 999999999999999999u;
  WriteBytes("in/replay.LNT", EncodeLeagueFile(f, signers));
  WriteBytes("in/other.LNT", EncodeLeagueFile(fromElsewhere, signers));
  WriteBytes("in/old.LNT", EncodeLeagueFile(lastMonth, signers));
  WriteBytes("in/forged.LNT", EncodeLeagueFile(byAnotherMember, {{{2, 250, 17, 0}, KeyOf({2, 250, 18, 0})}}));
  WriteBytes("in/lockout.LNT", EncodeLeagueFile(lockOut, signers));
  std::string cut = EncodeLeagueFile(newer, signers);
  WriteBytes("in/cut.LNT", cut.substr(0, cut.size() - 20));
  WriteBytes("in/stray.LNP", EncodeLeaguePacket(Packet({2, 250, 18, 0}, 1, 1), kKey));
  EXPECT_EQ(LeagueImport(settings), 0);
  EXPECT_EQ(ReadBytes(kLeagueTableFile), kept);
  EXPECT_EQ(Listing("in/bad").size(), 7u);
  EXPECT_EQ(CountLines(Log(), "refused"), 7) << Log();

  // A hub whose clock is a day ahead has turned the month already: its table is taken.
  LeagueFile ahead = newer;
  ahead.month = "2027-01";
  ahead.sequence = 9;
  WriteBytes("in/ahead.LNT", EncodeLeagueFile(ahead, signers));
  EXPECT_EQ(LeagueImport(settings), 1);
}

// A member sends its best game of the month only to a hub that reads games (one of the
// release before refuses a packet with one): the first league file with a games section says
// so, and the packet goes again with the game.  A hub gone back to the release before: none.
TEST_F(LeagueExchange, AMemberSendsItsBestGameOnlyToAHubThatReadsGames) {
  WritePlayers({Record("Ann Alley", 612, 200)});
  const GameRecord best = Bowled("Ann Alley", 212);
  WriteBytes(kReplayFile, EncodeReplayFile({Bowled("Ann Alley", 150), best, Bowled("Old Game", 290, 11)}));
  ASSERT_TRUE(LeagueExport(settings, ExportReason::AfterGame));
  EXPECT_TRUE(Queued().game.empty()) << "no games section has come from the hub yet";

  LeagueFile f;
  f.league = "Pin Masters";
  f.hub = {2, 250, 1, 0};
  f.month = "2026-12";
  f.sequence = 4;
  f.boards = {{{2, 250, 1, 0}, "Hub Lanes", 3, "2026-12-24 10:15", {}}};
  f.gamesSection = true;
  f.Games = {{{2, 250, 1, 0}, "Hub Lanes", EncodeGameRecord(Bowled("Hal Hub", 180))},
             {{2, 250, 18, 0}, "Strike Zone", EncodeGameRecord(Bowled("Bad\x1B[2J", 250))}};
  const std::vector<LeagueSigner> signers{kHubSigner, SignerOf({2, 250, 17, 0})};
  WriteBytes("in/LNRT2_250_17_0_4.LNT", EncodeLeagueFile(f, signers));
  ASSERT_EQ(LeagueImport(settings), 1);
  std::optional<LeagueGames> kept = ReadLeagueGamesFile(SignerOf({2, 250, 17, 0}));
  ASSERT_TRUE(kept);
  EXPECT_EQ(kept->month, "2026-12");
  EXPECT_EQ(kept->Games, std::vector<LeagueGame>{f.Games[0]});
  EXPECT_NE(Log().find("LNRT2_250_17_0_4.LNT: the best game of 2:250/18 left out (control bytes in a name)"),
            std::string::npos)
      << Log();
  EXPECT_TRUE(Exists("LGPEND.FLG")) << "the packet goes again, now with its game";
  clock.now.minute = 17;
  ASSERT_TRUE(LeagueExport(settings, ExportReason::Pending));
  EXPECT_EQ(Queued().game, EncodeGameRecord(best));

  f.sequence = 5;
  f.gamesSection = false;
  WriteBytes("in/LNRT2_250_17_0_5.LNT", EncodeLeagueFile(f, signers));
  ASSERT_EQ(LeagueImport(settings), 1);
  EXPECT_FALSE(Exists(kLeagueGamesFile));
  clock.now.minute = 19;
  ASSERT_TRUE(LeagueExport(settings, ExportReason::AfterGame));
  EXPECT_TRUE(Queued().game.empty());
}

// The hub keeps each board's best game with its table and sends them all to every member;
// a game it cannot take is left out with a log line and its packet still counts.
TEST_F(LeagueExchange, TheHubCarriesEachBoardsBestGameOnToEveryMember) {
  UseHub();
  WritePlayers({Record("Hal Hub", 300, 150)});
  WriteBytes(kReplayFile, EncodeReplayFile({Bowled("Hal Hub", 180)}));
  ASSERT_TRUE(LeagueExport(settings, ExportReason::AfterGame));  // the hub's own, with its game
  LeaguePacket a = Packet({2, 250, 17, 0}, 5, 612);
  a.game = EncodeGameRecord(Bowled("Ann Alley", 212));
  LeaguePacket b = Packet({2, 250, 18, 0}, 9, 404);
  b.game = EncodeGameRecord(Bowled("Bob Gutter", 199, 11));
  Arrive("a.LNP", a);
  Arrive("b.LNP", b);
  ASSERT_EQ(LeagueImport(settings), 2);
  EXPECT_NE(Log().find("the best game of 2:250/18 left out (not of the table's month)"), std::string::npos) << Log();
  const std::vector<LeagueGame> want = {{{2, 250, 1, 0}, "Hub Lanes", EncodeGameRecord(Bowled("Hal Hub", 180))},
                                        {{2, 250, 17, 0}, "Board 17", a.game}};
  auto sorted = [](std::vector<LeagueGame> g) {
    std::sort(g.begin(), g.end(), [](const LeagueGame& x, const LeagueGame& y) { return x.address < y.address; });
    return g;
  };
  std::optional<LeagueGames> atHub = ReadLeagueGamesFile(kHubSigner);
  ASSERT_TRUE(atHub);
  EXPECT_EQ(sorted(atHub->Games), want);
  std::optional<LeagueTable> table = ReadLeagueTable(kLeagueTableFile, kHubSigner);
  ASSERT_TRUE(table);
  EXPECT_EQ(table->rows.size(), 3u) << "18's players count without its game";
  for (int node : {17, 18, 19, 20}) {
    std::string attach = ReadBytes("out/00fa00" + std::to_string(node - 17 + 11) + ".flo");
    LeagueRead<LeagueFile> f = DecodeLeagueFile(ReadBytes(attach.substr(1, attach.size() - 2)),
                                                SignerOf({2, 250, node, 0}));
    ASSERT_TRUE(f.value) << f.error;
    EXPECT_EQ(sorted(f.value->Games), want) << node;
    EXPECT_TRUE(f.notes.empty()) << node;
  }

  // A packet without a game is the board's whole month: its game held goes.
  clock.now.minute = 20;
  Arrive("a2.LNP", Packet({2, 250, 17, 0}, 6, 700));
  ASSERT_EQ(LeagueImport(settings), 1);
  atHub = ReadLeagueGamesFile(kHubSigner);
  ASSERT_TRUE(atHub);
  EXPECT_EQ(atHub->Games, std::vector<LeagueGame>{want[0]});
}

}  // namespace
}  // namespace lnr
