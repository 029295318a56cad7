// The web page in a real browser: callers play games at the door, which rewrites the page and
// the feed after each game; headless Chromium then opens the page at desktop, tablet and phone
// widths, takes screenshots, and the test reads the table back from the browser's DOM and
// measures that the page never scrolls sideways and that no name or board wraps.
//
// Chromium comes from Debian (tools/install-tool.sh installs it when it is missing); without
// it the test is skipped.  LNR_WEB_SHOTS=<dir> keeps the screenshots there (the guide's
// pictures in docs/img come from such a run).
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "league/league_table.h"
#include "players/player_file.h"
#include "players/winners.h"
#include "pty_harness.h"
#include "support/scratch_dir.h"

namespace lnr::e2e {
namespace {

namespace fs = std::filesystem;

// The longest names the page shows: a league's and a board's of 30 characters, players' of 20.
constexpr char kLeagueName[] = "The Thirtieth Letter Bowl Trio";
constexpr char kLongBoard[] = "The Wonderfully Wide Lanes BBS";
static_assert(sizeof kLeagueName == 31 && sizeof kLongBoard == 31);

const std::string kControl =
    "SYSOPFIRST Demo\r\nSYSOPLAST Sysop\r\nBBSNAME The <Pin> Palace & Caf\x82\r\nBBSTYPE LOCAL\r\n"
    "GAMES 2\r\nSTRAIGHT Y\r\nALIAS Y\r\nHTMLBULL web/LNROLL.HTM\r\nJSONBULL web/LNROLL.JSN\r\n"
    "LEAGUE " +
    std::string(kLeagueName) + "\r\nLEAGUEADDR 2:250/17\r\nLEAGUEKEY e2e secret\r\n";

// The league table the board keeps, as the hub sent it: two boards' players.
std::string KeptLeagueTable() {
  LeagueFile f;
  f.league = kLeagueName;
  f.hub = {2, 250, 1, 0};
  // This month's table, as the door's clock sees it (an earlier month's shows no places).
  std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  char month[16];
  std::strftime(month, sizeof month, "%Y-%m", &local);
  f.month = month;
  f.sequence = 7;
  auto player = [](const char* name, int pins) {
    LeaguePlayer p;
    p.Name = name;
    p.LastPlayed = "12-20-2026";
    p.TotalPins = pins;
    p.HighGame = 150;
    p.Average = 120;
    p.Games = 5;
    return p;
  };
  f.boards = {
      {{2, 250, 1, 0}, "Hub Lanes", 3, "2026-12-24 10:15", {player("Hub Ace", 900), player("Hub Two", 300)}},
      {{2, 250, 17, 0}, "<Far> Side", 5, "2026-12-24 11:00", {player("Far Star", 1200), player("Far <b>", 600)}},
      {{2, 250, 30, 0}, kLongBoard, 2, "2026-12-24 12:00", {player("Wilhelmina Wandswort", 800)}}};
  return EncodeLeagueFile(f, {{{2, 250, 17, 0}, "e2e secret"}});
}

std::string ReadText(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

std::string Quoted(const std::string& s) {
  std::string q = "'";
  for (char c : s) q += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return q + "'";
}

// A command's standard output (its errors dropped); nothing when it could not run or failed.
std::optional<std::string> Output(const std::string& command) {
  FILE* p = popen((command + " 2>/dev/null").c_str(), "r");
  if (!p) return std::nullopt;
  std::string out;
  char buf[65536];
  size_t n;
  while ((n = fread(buf, 1, sizeof buf, p)) > 0) out.append(buf, n);
  int status = pclose(p);
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) return std::nullopt;
  return out;
}

bool HaveCommand(const std::string& name) {
  return std::system(("command -v " + name + " >/dev/null 2>&1").c_str()) == 0;
}

// Debian's chromium, installed by the project's script when missing.
std::optional<std::string> Browser() {
  if (HaveCommand("chromium")) return "chromium";
  // Bounded, so a package manager waiting on another's lock cannot outlast the test.
  std::string install = "timeout 100 " + std::string(LNR_SOURCE_DIR) +
                        "/tools/install-tool.sh chromium chromium >/dev/null 2>&1";
  if (std::system(install.c_str()) == 0 && HaveCommand("chromium")) return "chromium";
  return std::nullopt;
}

class HeadlessChromium {
 public:
  HeadlessChromium(std::string binary, std::string profile)
      : binary_(std::move(binary)), profile_(std::move(profile)) {}

  std::optional<std::string> DumpDom(const std::string& url, int width, int height) {
    return Output(Command(width, height) + " --dump-dom " + Quoted(url));
  }
  bool Screenshot(const std::string& url, int width, int height, const std::string& png) {
    return Output(Command(width, height) + " --screenshot=" + Quoted(png) + " " + Quoted(url)).has_value() &&
           fs::exists(png);
  }

 private:
  std::string Command(int width, int height) {
    ++runs_;
    // A fresh profile each run, no network of its own, and no sandbox only where it cannot
    // run as root.
    std::string c = "timeout 90 " + binary_ +
                    " --headless --disable-gpu --disable-quic --no-first-run --disable-background-networking"
                    " --disable-component-update --disable-sync --hide-scrollbars --allow-file-access-from-files"
                    " --user-data-dir=" +
                    Quoted(profile_ + "/" + std::to_string(runs_)) + " --window-size=" + std::to_string(width) + "," +
                    std::to_string(height);
    if (::geteuid() == 0) c += " --no-sandbox";
    return c;
  }
  std::string binary_, profile_;
  int runs_ = 0;
};

// One caller's visit in a copy of the game directory, which then replaces it: `logon` brings
// the caller to the main menu, `visit` takes it from there to the door's end.
template <typename Logon, typename Visit>
void CallerVisit(const fs::path& game, PtyStream stream, const std::vector<std::string>& args, Logon logon,
                 Visit visit) {
  PtyDoor door(stream);
  fs::copy(game, door.Dir(), fs::copy_options::recursive);
  ASSERT_TRUE(door.Start(args));
  logon(door);
  ASSERT_FALSE(::testing::Test::HasFatalFailure());
  ASSERT_TRUE(door.WaitForText("Make Selection")) << door.ScreenText();
  visit(door);
  ASSERT_EQ(door.WaitForExit(), 0) << door.ScreenText();
  fs::remove_all(game);
  fs::copy(door.Dir(), game, fs::copy_options::recursive);
}

// At the local console: the name typed at the logon, then an alias or none.
auto LocalLogon(const std::string& name, const std::string& alias) {
  return [=](PtyDoor& door) {
    ASSERT_TRUE(door.WaitForText("Please enter your name below")) << door.ScreenText();
    door.Type(name + "\r");
    ASSERT_TRUE(door.WaitForText("Would you like to use an alias? Y/N")) << door.ScreenText();
    if (alias.empty()) {
      door.Type("n");
      return;
    }
    door.Type("y");
    ASSERT_TRUE(door.WaitForText("Enter your alias.")) << door.ScreenText();
    door.Type(alias + "\r");
  };
}

template <typename Visit>
void LocalVisit(const fs::path& game, const std::string& name, const std::string& alias, Visit visit) {
  CallerVisit(game, PtyStream::SysopTerminal, {"/L"}, LocalLogon(name, alias), visit);
}

// A board's caller on stdin/stdout, named by DOOR.SYS (in CP437, as boards write it).
template <typename Visit>
void DoorSysVisit(const fs::path& game, const std::string& name, Visit visit) {
  std::string lines[20];
  lines[0] = "COM1:";
  lines[1] = lines[4] = "38400";
  lines[9] = name;
  lines[18] = "30";
  lines[19] = "GR";
  std::ofstream sys(game / "DOOR.SYS", std::ios::binary);
  for (const auto& l : lines) sys << l << "\r\n";
  sys.close();
  CallerVisit(
      game, PtyStream::Caller, {"/M2"},
      [](PtyDoor& door) {
        ASSERT_TRUE(door.WaitForText("Would you like to use an alias? Y/N")) << door.ScreenText();
        door.Type("n");
      },
      visit);
}

void PlayOneGameAndLeave(PtyDoor& door) {
  door.Type("s");
  ASSERT_TRUE(door.WaitForText("Player Information")) << door.ScreenText();
  bool over = false;
  for (int i = 0; i < 400 && !over; ++i) {
    door.Type("5");
    over = door.WaitForText("Press [Enter]", 10);
  }
  ASSERT_TRUE(over) << door.ScreenText();
  door.Type("\r");
  ASSERT_TRUE(door.WaitForText("You have 1 game(s) Left.")) << door.ScreenText();
  door.Type("n");
  ASSERT_TRUE(door.WaitForText("See High Scores")) << door.ScreenText();
  door.Type("n");
}

std::string Unescaped(std::string s) {
  const std::pair<const char*, const char*> refs[] = {
      {"&lt;", "<"}, {"&gt;", ">"}, {"&quot;", "\""}, {"&#39;", "'"}, {"&amp;", "&"}};
  for (const auto& [ref, ch] : refs)
    for (size_t at = 0; (at = s.find(ref, at)) != std::string::npos; at += 1)
      s.replace(at, std::string(ref).size(), ch);
  return s;
}

// The player rows of a table in the DOM as Chromium serialised it: each row's cells by class.
std::vector<std::map<std::string, std::string>> PlayerRows(const std::string& dom, const std::string& tableId) {
  std::vector<std::map<std::string, std::string>> rows;
  size_t table = dom.find("<table id=\"" + tableId + "\"");
  if (table == std::string::npos) return rows;
  size_t end = dom.find("</table>", table);
  for (size_t at = table; (at = dom.find("<tr class=\"player\">", at)) < end; ++at) {
    size_t rowEnd = dom.find("</tr>", at);
    std::map<std::string, std::string> cells;
    for (size_t td = at; (td = dom.find("<td class=\"", td)) < rowEnd; ++td) {
      size_t clsEnd = dom.find('"', td + 11);
      size_t open = dom.find('>', clsEnd) + 1;
      size_t close = dom.find("</td>", open);
      std::string html = dom.substr(open, close - open);
      std::string text;  // tags inside the cell (the average's span) dropped
      for (size_t i = 0; i < html.size(); ++i) {
        if (html[i] == '<')
          i = html.find('>', i);
        else
          text += html[i];
      }
      cells[dom.substr(td + 11, clsEnd - td - 11)] = Unescaped(text);
    }
    rows.push_back(cells);
  }
  return rows;
}

std::string Attribute(const std::string& dom, const std::string& name) {
  size_t at = dom.find(name + "=\"");
  if (at == std::string::npos) return {};
  at += name.size() + 2;
  return dom.substr(at, dom.find('"', at) - at);
}

// A PNG's width and height from its header.
std::pair<int, int> PngSize(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  unsigned char h[24] = {};
  in.read(reinterpret_cast<char*>(h), sizeof h);
  auto be = [&](int at) { return (h[at] << 24) | (h[at + 1] << 16) | (h[at + 2] << 8) | h[at + 3]; };
  return {be(16), be(20)};
}

std::string ThreeDigits(int v) {
  char buf[8];
  std::snprintf(buf, sizeof buf, "%03d", v);
  return buf;
}

TEST(WebBulletinE2E, PlayedGamesShowInTheBrowserAtDesktopAndPhoneWidths) {
  std::optional<std::string> browser = Browser();
  if (!browser) GTEST_SKIP() << "no browser: chromium is not installed and tools/install-tool.sh could not install it";

  test::ScratchDir dir(test::ScratchDir::kStayOutside, "lnr_web");
  ASSERT_FALSE(dir.Path().empty());
  const fs::path scratch = dir.Path();
  const fs::path game = scratch / "game";
  fs::create_directories(game / "web");
  std::ofstream(game / "LNROLL.CTL", std::ios::binary) << kControl;
  std::ofstream(game / "LNROLL2.CTL", std::ios::binary) << kControl + "BBSTYPE DOORSYS\r\nFOSSIL\r\nCHARSET CP437\r\n";
  std::ofstream(game / "MSGDELAY.CTL", std::ios::binary) << "0\r\n";
  std::ofstream(game / kLeagueTableFile, std::ios::binary) << KeptLeagueTable();
  std::string speeds;
  for (int i = 0; i < 16; ++i) speeds += "0,0\r\n";
  std::ofstream(game / "BALLSPD.CTL", std::ios::binary) << speeds;

  // Four bowlers play a game each: an alias that is markup, a board's caller whose name has
  // a CP437 letter, one with a one-word name, one with a name of 30 characters.  The page
  // follows each game, though every one of them declines the high scores on the way out.
  LocalVisit(game, "ann able", "<script>", PlayOneGameAndLeave);
  ASSERT_FALSE(HasFatalFailure());
  ASSERT_TRUE(fs::exists(game / "web/LNROLL.HTM"));
  EXPECT_NE(ReadText(game / "web/LNROLL.JSN").find("\"name\": \"\\u003cscript>\""), std::string::npos);
  DoorSysVisit(game, "REN\x82 ROUX", PlayOneGameAndLeave);
  ASSERT_FALSE(HasFatalFailure());
  DoorSysVisit(game, "STRIKE", PlayOneGameAndLeave);
  ASSERT_FALSE(HasFatalFailure());
  // The log shows the one-word name without the blank its record keeps.
  std::string logs;
  for (const auto& entry : fs::directory_iterator(game))
    if (entry.path().extension() == ".LOG") logs += ReadText(entry.path());
  EXPECT_NE(logs.find("start: caller STRIKE, drop file"), std::string::npos) << logs;
  DoorSysVisit(game, "BARTHOLOMEWSONS WOLFESCHLEGELST", PlayOneGameAndLeave);
  ASSERT_FALSE(HasFatalFailure());
  // The fifth caller only looks in and leaves from the menu.
  LocalVisit(game, "dee dunn", "", [](PtyDoor& door) {
    door.Type("q");
    ASSERT_TRUE(door.WaitForText("Are you Sure")) << door.ScreenText();
    door.Type("y");
  });
  ASSERT_FALSE(HasFatalFailure());
  ASSERT_TRUE(fs::exists(game / "web/LNROLL.HTM"));
  ASSERT_TRUE(fs::exists(game / "web/LNROLL.JSN"));

  // What the page must list: the player file's bowlers with pins, most pins first.
  std::ifstream playerFile(game / kPlayerFile, std::ios::binary);
  std::string bytes((std::istreambuf_iterator<char>(playerFile)), std::istreambuf_iterator<char>());
  std::vector<PlayerRecord> bowlers;
  for (size_t at = 0; at + kPlayerRecordSize <= bytes.size(); at += kPlayerRecordSize) {
    PlayerRecord r = DecodePlayerRecord(std::string_view(bytes).substr(at, kPlayerRecordSize));
    if (r.TotalPins > 0) bowlers.push_back(r);
  }
  ASSERT_EQ(bowlers.size(), 4u);
  // The names as the browser shows them: the CP437 letter as its Unicode character, no
  // trailing blank, 20 characters.
  auto shownName = [](const PlayerRecord& r) {
    if (r.Alias == "<script>") return r.Alias;
    if (r.Name == "Ren\x82 Roux") return std::string("Ren\u00E9 Roux");
    if (r.Name == "Strike ") return std::string("Strike");
    return r.Name.substr(0, 20);
  };
  EXPECT_EQ(bowlers[1].Name, "Ren\x82 Roux");
  EXPECT_EQ(bowlers[2].Name, "Strike ");  // the record as it always was
  EXPECT_EQ(bowlers[3].Name, "Bartholomewsons Wolfeschlegels");

  HeadlessChromium chromium(*browser, (scratch / "profile").string());
  const std::string page = "file://" + (game / "web/LNROLL.HTM").string();
  std::optional<std::string> dom = chromium.DumpDom(page, 1280, 900);
  ASSERT_TRUE(dom) << "chromium could not load the page";
  EXPECT_EQ(dom->find("<script"), std::string::npos) << "a name became markup";

  std::vector<std::map<std::string, std::string>> rows = PlayerRows(*dom, "top-ten");
  ASSERT_EQ(rows.size(), bowlers.size()) << *dom;
  int lastTotal = 1 << 30;
  std::vector<std::string> seen;
  for (size_t i = 0; i < rows.size(); ++i) {
    auto& row = rows[i];
    EXPECT_EQ(row["place"], std::to_string(i + 1));
    auto it = std::find_if(bowlers.begin(), bowlers.end(),
                           [&](const PlayerRecord& r) { return shownName(r) == row["name"]; });
    ASSERT_NE(it, bowlers.end()) << "row " << i + 1 << " names " << row["name"];
    const PlayerRecord& r = *it;
    EXPECT_EQ(row["total"], WithComma(r.TotalPins)) << row["name"];
    EXPECT_LE(r.TotalPins, lastTotal) << "rows out of order at " << row["name"];
    lastTotal = r.TotalPins;
    EXPECT_EQ(row["date"], r.LastPlayed);
    EXPECT_EQ(row["high"], ThreeDigits(r.HighGame) + "/" + ThreeDigits(r.Average));
    EXPECT_EQ(row["games"], "01");
    seen.push_back(row["name"]);
  }
  EXPECT_EQ(seen.size(), 4u);
  EXPECT_NE(dom->find("<h1 id=\"board\">The &lt;Pin&gt; Palace &amp; Caf\u00E9</h1>"), std::string::npos);
  // Places 5 to 10 are the bulletin's filler rows, after the players (and 6 to 10 in the
  // league's table).
  size_t fillers = 0;
  for (size_t at = 0; (at = dom->find("<tr class=\"filler\">", at)) != std::string::npos; ++at) ++fillers;
  EXPECT_EQ(fillers, 6u + 5u);

  // The league's top ten across the boards, each player with its board.
  std::vector<std::map<std::string, std::string>> league = PlayerRows(*dom, "league");
  const std::vector<std::pair<std::string, std::string>> expectedLeague = {{"Far Star", "<Far> Side"},
                                                                           {"Hub Ace", "Hub Lanes"},
                                                                           {"Wilhelmina Wandswort", kLongBoard},
                                                                           {"Far <b>", "<Far> Side"},
                                                                           {"Hub Two", "Hub Lanes"}};
  ASSERT_EQ(league.size(), expectedLeague.size()) << *dom;
  for (size_t i = 0; i < league.size(); ++i) {
    EXPECT_EQ(league[i]["place"], std::to_string(i + 1));
    EXPECT_EQ(league[i]["name"], expectedLeague[i].first);
    EXPECT_EQ(league[i]["board"], expectedLeague[i].second);
  }
  EXPECT_EQ(league[0]["total"], "1,200");

  // The page may not scroll sideways, and no name or board may wrap (its text one line box):
  // measured inside a frame of each width (a browser window is never narrower than 500
  // pixels), from a page of the test's own.  At a desktop width every row is one line.
  const fs::path probe = game / "web/probe.html";
  for (int width : {320, 360, 768, 1280}) {
    std::ofstream(probe)
        << "<!DOCTYPE html><html><body style=\"margin:0\"><iframe src=\"LNROLL.HTM\" style=\"border:0;width:" << width
        << "px;height:800px\" onload=\"var w=this.contentWindow,d=w.document,e=d.documentElement,b=document.body;"
        << "b.setAttribute('data-scroll',e.scrollWidth);b.setAttribute('data-client',e.clientWidth);"
        << "var wrapped=[],lines=function(n){var r=d.createRange();r.selectNodeContents(n);"
        << "var t={};for(var q of r.getClientRects())t[Math.round(q.top)]=1;return Object.keys(t).length;};"
        << "d.querySelectorAll('td.name,td.board').forEach(function(n){"
        << "if(n.textContent&&lines(n)>1)wrapped.push(n.textContent);});"
        << "var tallest=0,lowest=1e9;d.querySelectorAll('tbody tr').forEach(function(r){"
        << "var h=r.getBoundingClientRect().height;tallest=Math.max(tallest,h);lowest=Math.min(lowest,h);});"
        << "b.setAttribute('data-wrapped',wrapped.join('|'));"
        << "b.setAttribute('data-rows',Math.round(tallest)+' '+Math.round(lowest))\"></iframe></body></html>";
    std::optional<std::string> measured = chromium.DumpDom("file://" + probe.string(), 1400, 900);
    ASSERT_TRUE(measured);
    std::string client = Attribute(*measured, "data-client"), scroll = Attribute(*measured, "data-scroll");
    ASSERT_FALSE(client.empty()) << *measured;
    EXPECT_EQ(std::stoi(client), width);
    EXPECT_LE(std::stoi(scroll), std::stoi(client)) << "the page scrolls sideways at " << width << " px";
    EXPECT_EQ(Attribute(*measured, "data-wrapped"), "") << "names wrap at " << width << " px";
    if (width == 1280) {
      int tallest = 0, lowest = 0;
      ASSERT_EQ(std::sscanf(Attribute(*measured, "data-rows").c_str(), "%d %d", &tallest, &lowest), 2);
      EXPECT_EQ(tallest, lowest) << "a row of more than one line at " << width << " px";
    }
  }
  fs::remove(probe);

  // Screenshots at both widths.
  const char* keep = std::getenv("LNR_WEB_SHOTS");
  const std::pair<const char*, std::pair<int, int>> shots[] = {{"web-standings-desktop.png", {1024, 960}},
                                                               {"web-standings-phone.png", {360, 1600}}};
  for (const auto& [name, size] : shots) {
    std::string png = (scratch / name).string();
    ASSERT_TRUE(chromium.Screenshot(page, size.first, size.second, png)) << name;
    EXPECT_EQ(PngSize(png), size) << name;
    if (keep && *keep) fs::copy_file(png, fs::path(keep) / name, fs::copy_options::overwrite_existing);
  }

  // The feed lists the same bowlers in the same order (read back by Python's JSON parser).
  if (HaveCommand("python3")) {
    std::optional<std::string> names = Output(
        "python3 -c " +
        Quoted("import json,sys; sys.stdout.reconfigure(encoding='utf-8'); "
               "d=json.load(open(sys.argv[1],encoding='utf-8')); "
               "print('|'.join(r['name'] for r in d['topTen']), d['board'], sep='\\n')") +
        " " + Quoted((game / "web/LNROLL.JSN").string()));
    ASSERT_TRUE(names);
    std::string expected;
    for (const std::string& name : seen)
      expected += (expected.empty() ? "" : "|") +
                  (name == "Bartholomewsons Wolf" ? "Bartholomewsons Wolfeschlegels" : name);
    EXPECT_EQ(*names, expected + "\nThe <Pin> Palace & Caf\u00E9\n");  // the feed's names whole
  }
}

}  // namespace
}  // namespace lnr::e2e
