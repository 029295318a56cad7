// The InterBBS league: a member board's start-up with a large table, and the export after
// a game (door_bench --only league).
#include <malloc.h>

#include "door/control_file.h"
#include "door/door_config.h"
#include "harness.h"
#include "league/league_exchange.h"
#include "league/league_format.h"
#include "league/league_games.h"
#include "parts.h"
#include "players/player_file.h"

namespace door_bench {

// 4c. The InterBBS league.  Start-up of a member board that keeps a league table of 10,000
// players (100 boards of 100), beside the same board without a league, both to the main menu:
// with nothing new in the inbound the door only scans it.  Then with a new league file of that
// size waiting (read, checked and kept).  And the export after a saved game when 250 nodes
// finish at once: each call's time, and one packet queued.
const char kBenchLeagueKey[] = "bench league key";

// Builds a league of 100 boards with 100 players each, dated with the current local month.
// Addresses run from 2:250/1 to 2:250/100, so the hub and the member 2:250/17 that the benches
// play are both in the table. Callers keep sequence 1 as LEAGUE.DAT and give each arriving file a
// higher one. Apart from month and sequence, every call gives the same contents, which keeps the
// runs comparable.
lnr::LeagueFile BenchLeagueFile(uint64_t sequence) {
  lnr::LeagueFile f;
  f.league = "Bench League";
  f.hub = {2, 250, 1, 0};
  std::time_t t = std::time(nullptr);
  std::tm tm{};
  localtime_r(&t, &tm);
  f.month = lnr::MonthText(tm.tm_year + 1900, tm.tm_mon + 1);
  f.sequence = sequence;
  for (int b = 0; b < 100; ++b) {
    lnr::LeagueBoardEntry e;
    e.address = {2, 250, b + 1, 0};
    e.Name = "Bench Board " + std::to_string(b);
    e.sequence = 1;
    e.lastPacket = "2026-12-24 10:00";
    for (int i = 0; i < 100; ++i) {
      lnr::LeaguePlayer p;
      p.Name = "Player " + std::to_string(b * 100 + i);
      p.LastPlayed = "12-24-2026";
      // Spreads the totals over the table: board 2, player 3 gets 1 + (74 + 303) = 378. The
      // leading 1 keeps a total above zero. With 100 boards of 100 the sum peaks at 13662, so the
      // modulo only matters if the counts grow.
      p.TotalPins = 1 + (b * 37 + i * 101) % 30000;
      p.HighGame = 100 + i;
      p.Average = 90;
      p.Games = 3;
      e.players.push_back(p);
    }
    f.boards.push_back(std::move(e));
  }
  return f;
}

// Control lines that turn a plain board into a league member. The hub address must agree with the
// one in BenchLeagueFile, and the key with the signer the league files are encoded for. Each line,
// the last one too, ends in CR LF; BenchLeague counts on that when it splits this text itself.
std::string BenchLeagueControl(const fs::path& dir, const std::string& address) {
  return "LEAGUE Bench League\r\nLEAGUEBOARD Bench Board\r\nLEAGUEADDR " + address +
         "\r\nLEAGUEHUB 2:250/1\r\nLEAGUEKEY " + kBenchLeagueKey + "\r\nLEAGUEOUT " + (dir / "outb").string() +
         "\r\nLEAGUEIN " + (dir / "inb").string() + "\r\n";
}

// The largest league file the format allows: 1000 boards of 100 players, every name at its
// full length, and as many boards' best games as its games section holds, each near its cap.
lnr::LeagueFile LargestLeagueFile(uint64_t sequence) {
  // Taken for its league name, hub, month and sequence; its boards are dropped and built again at
  // full size.
  lnr::LeagueFile f = BenchLeagueFile(sequence);
  f.boards.clear();
  for (int b = 0; b < lnr::kLeagueBoardsMax; ++b) {
    lnr::LeagueBoardEntry e;
    // Moves to the next net after every 100 boards, so addresses stay unique: board 99 is
    // 2:250/100, board 100 is 2:251/1 and board 999 is 2:259/100.
    e.address = {2, 250 + b / 100, b % 100 + 1, 0};
    // The text before the number is 28 characters, so two digits just fill the 30 and the resize
    // pads single digits with an x. The modulo keeps a third digit from being cut off; names
    // therefore repeat every 100 boards, and the address tells them apart.
    e.Name = "Largest League Board Number " + std::to_string(b % 100);
    e.Name.resize(30, 'x');
    e.sequence = 1;
    e.lastPacket = "2026-12-24 10:00";
    for (int i = 0; i < lnr::kPacketPlayersMax; ++i) {
      lnr::LeaguePlayer p;
      p.Name = "Player With A Long Name " + std::to_string(b * 100 + i);
      // Pads rather than cuts: 24 characters of text and at most five digits (99999) make 29, so
      // the number survives and each player's name stays distinct.
      p.Name.resize(30, 'y');
      p.LastPlayed = "12-24-2026";
      p.TotalPins = 30000 - i;
      p.HighGame = 250;
      p.Average = 200;
      p.Games = 99;
      p.Strikes = 999;
      p.Spares = 999;
      p.Gutters = 99;
      p.Balls = 9999;
      e.players.push_back(p);
    }
    f.boards.push_back(std::move(e));
  }
  f.gamesSection = true;
  size_t bytes = 0;
  // One game per board, in board order, until the next record would pass the section's byte cap.
  // The check comes before the add, so the total never exceeds the cap, and the boards after that
  // point have no game.
  for (const lnr::LeagueBoardEntry& e : f.boards) {
    lnr::GameRecord r;
    r.score = 250;
    // Relies on MonthText giving a four-digit year, one separator and a two-digit month.
    r.year = static_cast<uint16_t>(std::stoi(f.month.substr(0, 4)));
    r.month = static_cast<uint8_t>(std::stoi(f.month.substr(5, 2)));
    r.owner = r.shown = "Largest Game";
    // 21 balls is the most a tenpin game can have: two in each of nine frames and three in the
    // tenth.
    for (int b = 0; b < 21; ++b) {
      lnr::RecordedBall ball{static_cast<uint32_t>(b), 3, std::vector<lnr::RecordedKey>(44, {'4', 1})};
      ball.keys.back().key = ' ';
      r.Balls.push_back(ball);
    }
    std::string record = lnr::EncodeGameRecord(r);
    if (bytes + record.size() > lnr::kLeagueGamesBytesMax) break;
    bytes += record.size();
    f.Games.push_back({e.address, e.Name, std::move(record)});
  }
  return f;
}

// A member door's peak RSS: the board with no league, and a member keeping the largest league
// file with a newer one of that size arrived, each to the main menu, through the league board
// (five pages), the boards list (five pages) and the league's best games, then hung up.  A door
// keeps only what it shows.
void BenchLeagueMemory() {
  GameDir plain(30, 70, 0), member(30, 70, 0);
  fs::create_directories(member.path / "outb");
  fs::create_directories(member.path / "inb");
  WriteText(member.path / "LNROLL.CTL",
            ReadText(member.path / "LNROLL.CTL") + BenchLeagueControl(member.path, "2:250/17"));
  // The league files are signed for the member's own address with the same key its control file
  // names, so the door can check them.
  const std::vector<lnr::LeagueSigner> signers{{{2, 250, 17, 0}, kBenchLeagueKey}};
  WriteText(member.path / "LEAGUE.DAT", lnr::EncodeLeagueFile(LargestLeagueFile(1), signers));
  const size_t tableBytes = fs::file_size(member.path / "LEAGUE.DAT");
  constexpr int kRuns = 5;
  long plainKb = 0, memberKb = 0;
  int seen = 0, taken = 0;
  for (int i = 0; i < kRuns; ++i) {
    // Sequences 2 to 6 over the five runs: each file is newer than the one kept from the run
    // before, so the door has a full-size file to take every time.
    const std::string arriving = "LNRT2_250_17_0_" + std::to_string(i + 2) + ".LNT";
    WriteText(member.path / "inb" / arriving,
              lnr::EncodeLeagueFile(LargestLeagueFile(static_cast<uint64_t>(i + 2)), signers));
    for (GameDir* g : {&plain, &member}) {
      Door d;
      // Building and encoding the league file leaves freed heap in this process. On Linux a forked
      // child starts with its parent's pages and their peak stays in ru_maxrss across exec, so the
      // heap is given back first, or the driver's size could pass for the door's.
      malloc_trim(0);
      if (!Spawn(d, g->path, 1, "Memory Caller" + std::to_string(i))) continue;
      // Answers the door's cursor position query as a terminal would, with row 2, column 4. If no
      // query comes, the run still goes on to wait for the menu.
      if (WaitFor(d, "\x1b[6n", 0, 10000)) Type(d, "\x1b[2;4R");
      bool ok = WaitFor(d, "Make Selection", 0, 20000);
      if (ok && g == &member) {
        // The mark is taken before each key, so the wait that follows can only match output sent
        // after it, not the same words on an earlier screen. Once a step fails, ok stays false and
        // the later waits are skipped.
        size_t from = d.all.size();
        Type(d, "H");
        ok = WaitFor(d, "League Board", from, 10000);
        from = d.all.size();
        Type(d, "L");
        ok = ok && WaitFor(d, "Last Month's Winner", from, 10000);
        for (int page = 0; ok && page < 5; ++page) {
          usleep(100000);
          Type(d, "\r");
        }
        from = d.all.size();
        Type(d, "B");
        ok = ok && WaitFor(d, "Boards in the League", from, 10000);
        for (int page = 0; ok && page < 5; ++page) {
          usleep(100000);
          Type(d, "\r");
        }
        usleep(100000);
        from = d.all.size();
        Type(d, "R");
        ok = ok && WaitFor(d, "The league's best games", from, 10000);
        from = d.all.size();
        Type(d, "O");
        // "Largest Game" is the owner LargestLeagueFile gives every record, so seeing it shows
        // that the list was filled from the games section and not just its title drawn.
        ok = ok && WaitFor(d, "The League's Best Games", from, 10000) && WaitFor(d, "Largest Game", from, 10000);
        usleep(200000);
        if (ok) ++seen;
      } else if (ok) {
        Type(d, "H");
        usleep(300000);
      }
      Kill(d);
      long& peak = g == &member ? memberKb : plainKb;
      peak = std::max(peak, d.maxRssKb);
    }
    // A file gone from the inbound is the sign that the member door took it. Checked once per run,
    // after both doors have ended.
    if (!fs::exists(member.path / "inb" / arriving)) ++taken;
  }
  Row("league: a member door's peak RSS with the largest league file",
      std::to_string(memberKb) + " KB (no league: " + std::to_string(plainKb) + " KB)", "no league + 5 MB",
      Verdict(seen == kRuns && taken == kRuns && memberKb > 0 && plainKb > 0 && memberKb <= plainKb + 5 * 1024),
      std::to_string(kRuns) + " runs each, max of ru_maxrss; LEAGUE.DAT of " + std::to_string(tableBytes / 1024) +
          " KB (1000 boards of 100 players, names of 30, the games section at its cap), a newer one of that size "
          "taken at each start-up (" +
          std::to_string(taken) + " of " + std::to_string(kRuns) +
          "), the league board and the boards list paged through and the league's best games listed (" +
          std::to_string(seen) + " of " + std::to_string(kRuns) + ")");
}

// Times start-up on three boards (no league, league kept, league file arriving), then the export
// by 250 processes at once, then runs the memory bench. Each start-up sample runs from the door's
// exec to the menu text. If the export cannot be set up, the function returns early and the memory
// bench does not run.
void BenchLeague() {
  GameDir plain(30, 70, 0), league(30, 70, 0), arriving(30, 70, 0);
  for (GameDir* g : {&league, &arriving}) {
    fs::create_directories(g->path / "outb");
    fs::create_directories(g->path / "inb");
    WriteText(g->path / "LNROLL.CTL", ReadText(g->path / "LNROLL.CTL") + BenchLeagueControl(g->path, "2:250/17"));
    WriteText(g->path / "LEAGUE.DAT", lnr::EncodeLeagueFile(BenchLeagueFile(1), {{{2, 250, 17, 0}, kBenchLeagueKey}}));
  }
  const size_t tableBytes = fs::file_size(league.path / "LEAGUE.DAT");
  constexpr int kRuns = 20;
  std::vector<double> plainMenu, leagueMenu, arrivingMenu;
  int taken = 0;
  for (int i = 0; i < kRuns; ++i) {
    // Interleaved, so the machine's moods fall on all three alike.
    WriteText(arriving.path / "inb" / ("LNRT2_250_17_0_" + std::to_string(i + 2) + ".LNT"),
              lnr::EncodeLeagueFile(BenchLeagueFile(static_cast<uint64_t>(i + 2)),
                                    {{{2, 250, 17, 0}, kBenchLeagueKey}}));
    struct Case {
      GameDir* g;
      std::vector<double>* to;
    } cases[] = {{&plain, &plainMenu}, {&league, &leagueMenu}, {&arriving, &arrivingMenu}};
    for (const Case& c : cases) {
      Door d;
      // A new caller each run: no "Welcome back!" pause.
      if (!Spawn(d, c.g->path, 1, "League Caller" + std::to_string(i))) continue;
      if (WaitFor(d, "\x1b[6n", 0, 10000)) Type(d, "\x1b[2;4R");
      // A run that misses the menu adds no sample, so the n in each row shows how many really
      // counted.
      if (WaitFor(d, "Make Selection", 0, 10000)) c.to->push_back(NowMs() - d.execAt);
      Kill(d);
    }
    if (!fs::exists(arriving.path / "inb" / ("LNRT2_250_17_0_" + std::to_string(i + 2) + ".LNT"))) ++taken;
  }
  Percentiles p = Summarise(plainMenu), l = Summarise(leagueMenu), a = Summarise(arrivingMenu);
  Row("start-up to the main menu: no league", Fmt("median %.2f ms", p.p50) + Fmt(", max %.2f", p.max), "-", "baseline",
      std::to_string(p.n) +
          " runs, DOOR.SYS caller on a Unix socket, terminal answering; the same board without LEAGUE");
  Row("start-up to the main menu: league of 10,000 players kept",
      Fmt("median %.2f ms", l.p50) + Fmt(", max %.2f", l.max), "no league + 10 ms",
      Verdict(l.n > 0 && p.n > 0 && l.p50 <= p.p50 + 10),
      std::to_string(l.n) + " runs interleaved with the row above; LEAGUE.DAT of " + std::to_string(tableBytes / 1024) +
          " KB (100 boards of 100 players), nothing new in the inbound: a directory scan");
  // Not judged on time: the row is information as long as all 20 files were taken, and FAILED
  // otherwise.
  Row("start-up to the main menu: a new league file of 10,000 players arrived",
      Fmt("median %.2f ms", a.p50) + Fmt(", max %.2f", a.max), "-", taken == kRuns ? "info" : "FAILED",
      "same runs, a newer league file waiting each time: read, HMAC checked, parsed and kept (written and flushed to "
      "disk) under the lock, once per file the hub sends, by the first node to start after it arrived (" +
          std::to_string(taken) + " of " + std::to_string(kRuns) + " taken)");

  // 250 nodes finishing a game at the same moment, each calling the export as the door does.
  GameDir g(30, 70, 0);
  fs::create_directories(g.path / "outb");
  fs::create_directories(g.path / "inb");
  {
    std::string players;
    for (int i = 0; i < 250; ++i) {
      lnr::PlayerRecord r = lnr::MakePlayerRecord("Bench Node" + std::to_string(i), "", 5);
      // Totals run from 100 to 349, so no two players tie and all fit in 16 bits.
      r.TotalPins = static_cast<int16_t>(100 + i);
      r.Games = 1;
      r.LastPlayed = "12-24-2026";
      players += lnr::EncodePlayerRecord(r);
    }
    WriteText(g.path / "PLAYER.DAT", players);
  }
  lnr::DoorConfig config;
  std::vector<std::string> lines;
  {
    // getline drops the LF and the substr drops the CR, giving the bare lines ApplyControlLines is
    // handed.
    std::stringstream text(BenchLeagueControl(g.path, "2:250/17"));
    std::string line;
    while (std::getline(text, line)) lines.push_back(line.substr(0, line.size() - 1));
  }
  lnr::ApplyControlLines(lines, config);
  std::optional<lnr::LeagueSettings> settings = lnr::LeagueSettingsFrom(config);
  constexpr int kNodes = 250;
  // "go" is the starting gate: nothing is ever written to it, and the children wake on end of
  // file. "results" carries one double back from each child.
  int go[2], results[2];
  if (!settings || pipe(go) != 0 || pipe(results) != 0) {
    Row("league: export, 250 nodes finishing at once", "not measured", "one packet; p99 < 100 ms", "FAILED", "");
    return;
  }
  std::vector<pid_t> kids;
  for (int n = 0; n < kNodes; ++n) {
    pid_t pid = fork();
    if (pid == 0) {
      // End of file reaches the gate only when every copy of its write end is closed, so each
      // child must drop the one it inherited, or all of them would wait for ever.
      close(go[1]);
      close(results[0]);
      // Done in the child, as is setting Config(), so the driver's own directory and settings stay
      // as they were.
      if (chdir(g.path.c_str()) != 0) _exit(1);
      lnr::Config() = config;
      char c;
      (void)!read(go[0], &c, 1);  // all released together when the driver closes the pipe
      // Started after the release, so the wait at the gate is not counted, but time spent waiting
      // for the other nodes inside the export is.
      double start = NowMs();
      lnr::LeagueExport(*settings, lnr::ExportReason::AfterGame);
      double took = NowMs() - start;
      (void)!write(results[1], &took, sizeof took);
      // _exit skips the exit handlers and the stdio buffers copied from the driver, which would
      // otherwise run or print once per child.
      _exit(0);
    }
    if (pid > 0) kids.push_back(pid);
  }
  close(go[0]);
  // The driver must give up its own write end, or the read loop below would never see end of file
  // after the last child exits.
  close(results[1]);
  usleep(300000);  // every child waiting at the pipe
  double released = NowMs();
  close(go[1]);
  std::vector<double> took;
  // Each result is 8 bytes, far below the size up to which pipe writes are atomic, so results of
  // children writing together never mix. The loop ends when the last child is gone, which is also
  // where the wall time stops.
  double t = 0;
  while (read(results[0], &t, sizeof t) == static_cast<ssize_t>(sizeof t)) took.push_back(t);
  double wall = NowMs() - released;
  close(results[0]);
  for (pid_t k : kids) waitpid(k, nullptr, 0);
  // The outbound file for the hub is named by net and node in hex: 2:250/1 gives 00fa and 0001. It
  // holds one line per queued file, so counting newlines counts packets.
  std::string flo = ReadText(g.path / "outb" / "00fa0001.flo");
  size_t queued = static_cast<size_t>(std::count(flo.begin(), flo.end(), '\n'));
  size_t spooled = 0;
  std::error_code ec;
  // With the error code given, a missing LGSPOOL yields an empty loop and a count of 0, which
  // fails the row instead of throwing.
  for (const auto& e : fs::directory_iterator(g.path / "LGSPOOL", ec)) spooled += e.is_regular_file() ? 1 : 0;
  Percentiles e = Summarise(took);
  // A failed fork or a child that died early leaves e.n below 250, so the row cannot pass on a
  // partial crowd.
  Row("league: export, 250 nodes finishing at once", Fmt("p50 %.2f ms", e.p50) + Fmt(", p99 %.2f ms", e.p99),
      "one packet; p99 < 100 ms", Verdict(e.n == kNodes && queued == 1 && spooled == 1 && e.p99 < 100),
      std::to_string(e.n) +
          " processes released together, each the door's export after a saved game (player file of 250, "
          "state lock, packet of the first 100, .flo under the .bsy); all done in " +
          Fmt("%.0f ms", wall) + "; " + std::to_string(queued) + " packet queued, " + std::to_string(spooled) +
          " spooled, the rest left waiting for the minute");
  BenchLeagueMemory();
}

}  // namespace door_bench
