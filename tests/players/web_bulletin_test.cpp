#include "players/web_bulletin.h"
#include "players/players_state.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "door/door_config.h"
#include "door/door_state.h"
#include "door/local/cp437.h"
#include "door/sysop_log.h"
#include "league/league_table.h"
#include "players/bulletins.h"
#include "support/fake_clock.h"
#include "support/league_calls_lent.h"
#include "support/scratch_dir.h"

namespace lnr {
namespace {

using test::Exists;
using test::ReadBytes;
using test::ScratchDir;
using test::WriteBytes;

// One text as the door stores it, in CP437 bytes, with the UTF-8 that each output must hold for
// it. The JSON form includes its surrounding quotes.
struct EscapeCase {
  const char* Name;
  std::string Cp437;
  std::string Html;
  std::string Json;
};
// A failing case is named in the message, not shown as its bytes.
void PrintTo(const EscapeCase& c, std::ostream* os) { *os << c.Name; }

class WebEscaping : public ::testing::TestWithParam<EscapeCase> {};

TEST_P(WebEscaping, HtmlAndJsonFormsOfACp437Text) {
  const EscapeCase& c = GetParam();
  EXPECT_EQ(HtmlText(c.Cp437), c.Html);
  EXPECT_EQ(JsonString(c.Cp437), c.Json);
}

INSTANTIATE_TEST_SUITE_P(
    Texts, WebEscaping,
    ::testing::Values(
        EscapeCase{"Plain", "Ann Example", "Ann Example", "\"Ann Example\""},
        EscapeCase{"ScriptTag", "<script>", "&lt;script&gt;", "\"\\u003cscript>\""},
        EscapeCase{"ClosingScript", "</script><b>", "&lt;/script&gt;&lt;b&gt;", "\"\\u003c/script>\\u003cb>\""},
        EscapeCase{"Ampersand", "Tom & Jerry", "Tom &amp; Jerry", "\"Tom & Jerry\""},
        EscapeCase{"AttributeBreakers", "a\"b'c", "a&quot;b&#39;c", "\"a\\\"b'c\""},
        EscapeCase{"Backslash", "C:\\BBS", "C:\\BBS", "\"C:\\\\BBS\""},
        EscapeCase{"AlreadyAnEntity", "&lt;", "&amp;lt;", "\"&lt;\""},
        // CP437 letters and glyphs become their Unicode characters, in UTF-8.
        EscapeCase{"Cp437Letters", "Ren\x82 M\x81ller", "Ren\u00E9 M\u00FCller", "\"Ren\u00E9 M\u00FCller\""},
        EscapeCase{"Cp437BoxAndBlock", "\xDA\xC4\xDB\xDF", "\u250C\u2500\u2588\u2580", "\"\u250C\u2500\u2588\u2580\""},
        EscapeCase{"Cp437Pictures", "\x01\x03", "\u263A\u2665", "\"\u263A\u2665\""},
        EscapeCase{"HouseGlyph", "\x7F", "\u2302", "\"\u2302\""}, EscapeCase{"Empty", "", "", "\"\""}),
    [](const auto& row) { return std::string(row.param.Name); });

// Every byte a record may hold: the HTML form carries no character that could open markup
// or end an attribute, and the JSON form reads back (by Python's parser) as the very glyphs
// the door shows.
TEST(WebEscaping, EveryCp437ByteIsMappedOrEscaped) {
  std::string all;
  for (int b = 0; b < 256; ++b) all += static_cast<char>(b);
  std::string html = HtmlText(all);
  EXPECT_EQ(html.find_first_of("<>\"'"), std::string::npos);
  // Each & left in the page has to begin one of the five references below. Stepping on by one
  // after a match keeps the search moving, and a bare & fails with the text around it.
  for (size_t at = 0; (at = html.find('&', at)) != std::string::npos; ++at) {
    bool known = false;
    for (const char* ref : {"&amp;", "&lt;", "&gt;", "&quot;", "&#39;"})
      known = known || html.compare(at, std::strlen(ref), ref) == 0;
    EXPECT_TRUE(known) << html.substr(at, 6);
  }
  // The expected text is built from the door's own CP437 table, so the feed and the screen are
  // held to the same glyph for every byte.
  std::string glyphs;
  for (int b = 0; b < 256; ++b) AppendUtf8(glyphs, Cp437ToUnicode(static_cast<uint8_t>(b)));

  // Only the JSON half needs Python. The HTML checks above have already counted, and a failure
  // there still fails the test.
  if (std::system("python3 -c 'import json' >/dev/null 2>&1") != 0)
    GTEST_SKIP() << "python3 is needed to parse the feed back";
  ScratchDir dir;
  WriteBytes("s.json", JsonString(all));
  WriteBytes("glyphs.txt", glyphs);
  // Python exits with 0 only when the parsed string equals the glyph file; a parse error ends it
  // with another status, so both kinds of failure show up here.
  EXPECT_EQ(std::system("python3 -c 'import json,sys; "
                        "sys.exit(0 if json.load(open(\"s.json\",encoding=\"utf-8\")) == "
                        "open(\"glyphs.txt\",encoding=\"utf-8\").read() else 1)'"),
            0);
}

// The figures follow from the place, which lets expected rows be worked out: place 1 has high game
// 151, average 121 and 8 games, and place 3 has 153, 123 and 10.
WebStandingsRow Row(int place, std::string name, int pins, std::string board = "") {
  return {place, std::move(name), "03-14-2026", 150 + place, 120 + place, 7 + place, pins, std::move(board)};
}

WebStandings Sample() {
  WebStandings s;
  s.boardName = "The <Pin> Palace & Caf\x82";
  s.written = DateTime{2026, 12, 25, 5, 41, 9, 0, 5};
  s.top = {Row(1, "<script>alert(1)</script>", 12345), Row(2, "Ren\x82 \"Q\" M\x81ller", 1500), Row(3, "C:\\Ann", 480)};
  s.lastMonth = MonthWinner{"Old Champ", "23,456"};
  return s;
}

// Runs python3 with a program reading the file; its standard output, or nothing when python3
// cannot be run.
std::optional<std::string> Python(const std::string& program, const std::string& file) {
  // The program goes into the current directory, so a ScratchDir must be in place first. The file
  // name enters the shell command unquoted and must therefore be a plain one.
  WriteBytes("check.py", program);
  // Error output is joined to the standard output, so that a Python traceback ends up in the text
  // the test prints.
  std::string command = "python3 check.py " + file + " 2>&1";
  FILE* p = popen(command.c_str(), "r");
  if (!p) return std::nullopt;
  std::string out;
  char buf[4096];
  size_t n;
  while ((n = fread(buf, 1, sizeof buf, p)) > 0) out.append(buf, n);
  int status = pclose(p);
  // 127 is the shell's status for a command it could not find. Python failing by itself is a
  // different matter: its output is returned with a prefix, so the comparison fails and shows the
  // reason.
  if (!WIFEXITED(status) || WEXITSTATUS(status) == 127) return std::nullopt;
  if (WEXITSTATUS(status) != 0) return "python3 failed: " + out;
  return out;
}

bool HavePython() { return std::system("python3 -c 'import json' >/dev/null 2>&1") == 0; }

// The feed read back by Python's JSON parser, one line per value.
const char kReadFeed[] = R"py(
import json, sys
d = json.load(open(sys.argv[1], encoding="utf-8"))
sys.stdout.reconfigure(encoding="utf-8")
print(d["format"], d["version"], d["month"], d["written"])
print(d["board"])
for r in d["topTen"]:
    print(r["place"], r["name"], r["lastPlayed"], r["highGame"], r["average"], r["games"], r["totalPins"], sep="|")
w = d["lastMonthWinner"]
print("winner", None if w is None else (w["name"], w["totalPins"]))
l = d["league"]
print("league", None if l is None else (l["name"], l["month"], l["lastMonthWinner"]))
if l is not None:
    for r in l["topTen"]:
        print(r["place"], r["name"], r["board"], r["totalPins"], sep="|")
)py";

TEST(WebBulletin, FeedParsesBackWithEveryFieldNamed) {
  if (!HavePython()) GTEST_SKIP() << "python3 with its json module is needed to parse the feed back";
  ScratchDir dir;
  WebStandings s = Sample();
  WriteBytes("feed.json", WebBulletinJson(s));
  EXPECT_EQ(Python(kReadFeed, "feed.json"),
            "lnroll-standings 1 2026-12 2026-12-25T05:41:09\n"
            "The <Pin> Palace & Caf\u00E9\n"
            "1|<script>alert(1)</script>|2026-03-14|151|121|8|12345\n"
            "2|Ren\u00E9 \"Q\" M\u00FCller|2026-03-14|152|122|9|1500\n"
            "3|C:\\Ann|2026-03-14|153|123|10|480\n"
            "winner ('Old Champ', 23456)\n"
            "league None\n");

  // No winners file yet, no players, a date that is not one; and a league with its boards.
  s.top = {Row(1, "Zed", 10)};
  s.top[0].LastPlayed = "garbage";
  s.lastMonth.reset();
  s.league = WebLeague{"Tri-Board",
                       "2026-12",
                       {Row(1, "Far Away", 900, "Other \"BBS\""), Row(2, "Zed", 10, "The Pin Palace")},
                       LeagueWinner{"Old \x82", "Hub Lanes", 7654}};
  WriteBytes("feed.json", WebBulletinJson(s));
  EXPECT_EQ(Python(kReadFeed, "feed.json"),
            "lnroll-standings 1 2026-12 2026-12-25T05:41:09\n"
            "The <Pin> Palace & Caf\u00E9\n"
            "1|Zed|None|151|121|8|10\n"
            "winner None\n"
            "league ('Tri-Board', '2026-12', {'name': 'Old \u00E9', 'board': 'Hub Lanes', 'totalPins': 7654})\n"
            "1|Far Away|Other \"BBS\"|900\n"
            "2|Zed|The Pin Palace|10\n");
  s.top.clear();
  s.league = WebLeague{"Tri-Board", "", {}, std::nullopt};  // in a league, no table from the hub yet
  WriteBytes("feed.json", WebBulletinJson(s));
  EXPECT_EQ(Python(kReadFeed, "feed.json"),
            "lnroll-standings 1 2026-12 2026-12-25T05:41:09\n"
            "The <Pin> Palace & Caf\u00E9\n"
            "winner None\n"
            "league ('Tri-Board', None, None)\n");
}

// Python's HTML parser walks the page: every element that is opened is closed in order (void
// elements aside), no script element or inline handler exists, nothing is loaded from
// elsewhere, and the table rows come out as text.
const char kReadPage[] = R"py(
import sys
from html.parser import HTMLParser
VOID = {"meta", "link", "br", "hr", "img", "input", "wbr"}
class Page(HTMLParser):
    def __init__(self):
        super().__init__(convert_charrefs=True)
        self.stack, self.errors, self.rows, self.row, self.cell = [], [], [], None, None
        self.doctype = False
    def handle_decl(self, decl):
        self.doctype = decl.lower() == "doctype html"
    def handle_starttag(self, tag, attrs):
        if tag in ("script", "iframe", "object", "embed", "img", "link"):
            self.errors.append("element " + tag)
        for name, value in attrs:
            if name.startswith("on") or (name in ("src", "href") and value and ":" in value):
                self.errors.append("attribute " + name)
        if tag not in VOID:
            self.stack.append(tag)
        if tag == "tr":
            self.row = [dict(attrs).get("class", "")]
        if tag in ("td", "th"):
            self.cell = ""
    def handle_endtag(self, tag):
        if not self.stack or self.stack[-1] != tag:
            self.errors.append("unbalanced </%s> in %s" % (tag, self.stack[-3:]))
            return
        self.stack.pop()
        if tag in ("td", "th") and self.row is not None:
            self.row.append(self.cell)
            self.cell = None
        if tag == "tr":
            self.rows.append(self.row)
            self.row = None
    def handle_data(self, data):
        if self.cell is not None:
            self.cell += data
        if "url(" in data or "@import" in data:
            self.errors.append("loads from elsewhere")
p = Page()
p.feed(open(sys.argv[1], encoding="utf-8").read())
p.close()
sys.stdout.reconfigure(encoding="utf-8")
print("doctype", p.doctype, "open", p.stack, "errors", p.errors)
for r in p.rows:
    print("|".join(r))
)py";

TEST(WebBulletin, PageIsWellFormedAndShowsNamesAsText) {
  if (!HavePython()) GTEST_SKIP() << "python3 is needed to parse the page back";
  ScratchDir dir;
  WebStandings s = Sample();
  std::string page = WebBulletinHtml(s);
  WriteBytes("page.html", page);
  auto parsed = Python(kReadPage, "page.html");
  ASSERT_TRUE(parsed);
  std::string expected =
      "doctype True open [] errors []\n"
      "|#|Name|Last Played|High Game/Avge|Games|Pin Total\n"
      "player|1|<script>alert(1)</sc|03-14-2026|151/121|08|12,345\n"  // 20 characters, as the bulletins
      "player|2|Ren\u00E9 \"Q\" M\u00FCller|03-14-2026|152/122|09|1,500\n"
      "player|3|C:\\Ann|03-14-2026|153/123|10|480\n";
  for (int place = 4; place <= 10; ++place)
    expected += "filler|" + std::to_string(place) + "|LaNeRoLLeR/96|00-00-0000|000/000|00|0\n";
  EXPECT_EQ(*parsed, expected);

  // The page's own texts: board, month, last month's winner, when it was written.
  EXPECT_NE(page.find("<h1 id=\"board\">The &lt;Pin&gt; Palace &amp; Caf\u00E9</h1>"), std::string::npos);
  EXPECT_NE(page.find("December 2026"), std::string::npos);
  EXPECT_NE(page.find("<span class=\"name\">Old Champ</span> with <span class=\"figure\">23,456</span> pins"),
            std::string::npos);
  EXPECT_NE(page.find("<time id=\"written\" datetime=\"2026-12-25T05:41:09\">12-25-2026 05:41</time>"),
            std::string::npos);
  EXPECT_NE(page.find("\u2500\u2500\u2500\u2550\u2550 </span><span class=\"g\">LaNeRoLLeR High Scores"),
            std::string::npos);
  EXPECT_EQ(page.find("id=\"league"), std::string::npos);  // no league section without a league

  s.league = WebLeague{"Tri<Board>", "", {Row(1, "Far Away", 900, "Other <BBS>")}, std::nullopt};
  page = WebBulletinHtml(s);
  WriteBytes("page.html", page);
  parsed = Python(kReadPage, "page.html");
  ASSERT_TRUE(parsed);
  EXPECT_EQ(parsed->substr(0, parsed->find('\n')), "doctype True open [] errors []");
  EXPECT_NE(parsed->find("|#|Name|Last Played|High Game/Avge|Games|Pin Total|Board\n"
                         "player|1|Far Away|03-14-2026|151/121|08|900|Other <BBS>\n"
                         "filler|2|LaNeRoLLeR/96|00-00-0000|000/000|00|0|\n"),
            std::string::npos)
      << *parsed;
  EXPECT_NE(page.find("Tri&lt;Board&gt; League"), std::string::npos);
}

const DateTime kChristmasMorning{2026, 12, 25, 9, 30, 0, 0, 5};

TEST(WebBulletin, LeagueTopTenComesFromTheKeptTable) {
  test::LeagueCallsLent lent;  // the page's league section is the league's
  ScratchDir dir;
  test::FakeClock clock;
  clock.now = kChristmasMorning;
  ResetDoorState();
  SetDoorClock(&clock);
  WebStandings s = CurrentWebStandings();
  EXPECT_FALSE(s.league);  // no league set

  Config().league = "Tri-Board";
  Config().leagueKey = "league secret";
  Config().leagueAddr = "2:250/17";
  s = CurrentWebStandings();
  ASSERT_TRUE(s.league);  // set, but nothing from the hub yet: the section without players
  EXPECT_EQ(s.league->Name, "Tri-Board");
  EXPECT_EQ(s.league->month, "2026-12");
  EXPECT_TRUE(s.league->top.empty());
  EXPECT_FALSE(s.league->lastMonth);

  LeagueFile f;
  f.league = "Tri-Board";
  f.hub = {2, 250, 1, 0};
  f.month = "2026-12";
  f.sequence = 3;
  f.lastWinner = {"Old Champ", "Hub Lanes", 9876};
  auto player = [](std::string name, int pins) {
    LeaguePlayer p;
    p.Name = std::move(name);
    p.LastPlayed = "12-20-2026";
    p.TotalPins = pins;
    p.HighGame = 100;
    p.Average = 90;
    p.Games = 4;
    return p;
  };
  LeagueBoardEntry hub{{2, 250, 1, 0}, "Hub Lanes", 3, "2026-12-24 10:15", {}};
  LeagueBoardEntry member{{2, 250, 17, 0}, "<Member> BBS", 5, "2026-12-24 11:00", {}};
  for (int i = 1; i <= 6; ++i) hub.players.push_back(player("Hub " + std::to_string(i), i * 100));
  for (int i = 1; i <= 6; ++i) member.players.push_back(player("Mem " + std::to_string(i), i * 100 + 50));
  f.boards = {hub, member};
  WriteBytes(kLeagueTableFile, EncodeLeagueFile(f, {{{2, 250, 17, 0}, Config().leagueKey}}));
  s = CurrentWebStandings();
  ASSERT_TRUE(s.league);
  ASSERT_EQ(s.league->top.size(), 10u);
  EXPECT_EQ(s.league->month, "2026-12");
  const std::pair<const char*, const char*> expected[] = {{"Mem 6", "<Member> BBS"},
                                                          {"Hub 6", "Hub Lanes"},
                                                          {"Mem 5", "<Member> BBS"},
                                                          {"Hub 5", "Hub Lanes"}};
  for (size_t i = 0; i < std::size(expected); ++i) {
    EXPECT_EQ(s.league->top[i].place, static_cast<int>(i) + 1);
    EXPECT_EQ(s.league->top[i].Name, expected[i].first);
    EXPECT_EQ(s.league->top[i].board, expected[i].second);
  }
  EXPECT_EQ(s.league->top[0].TotalPins, 650);
  EXPECT_EQ(s.league->top[9].Name, "Hub 2");
  ASSERT_TRUE(s.league->lastMonth);
  EXPECT_EQ(s.league->lastMonth->Name, "Old Champ");

  std::string page = WebBulletinHtml(s);
  EXPECT_NE(page.find("<td class=\"name\">Mem 6</td><td class=\"date\">12-20-2026</td>"), std::string::npos);
  EXPECT_NE(page.find("<td class=\"board\">&lt;Member&gt; BBS</td>"), std::string::npos);
  EXPECT_NE(page.find("League month:</span> <span class=\"figure\">December 2026</span>"), std::string::npos);
  EXPECT_NE(page.find("<span class=\"name\">Old Champ</span> of <span class=\"board\">Hub Lanes</span> with "
                      "<span class=\"figure\">9,876</span> pins"),
            std::string::npos);

  // In January the December table has no places yet, and its leader is last month's winner.
  clock.now = DateTime{2027, 1, 2, 8, 0, 0, 0, 6};
  s = CurrentWebStandings();
  ASSERT_TRUE(s.league);
  EXPECT_EQ(s.league->month, "2027-01");
  EXPECT_TRUE(s.league->top.empty());
  ASSERT_TRUE(s.league->lastMonth);
  EXPECT_EQ(s.league->lastMonth->Name, "Mem 6");
  EXPECT_EQ(s.league->lastMonth->board, "<Member> BBS");
  EXPECT_EQ(s.league->lastMonth->TotalPins, 650);

  clock.now = DateTime{2026, 12, 25, 9, 30, 0, 0, 5};
  Config().leagueKey = "another key";  // a table that does not verify is not shown
  s = CurrentWebStandings();
  ASSERT_TRUE(s.league);
  EXPECT_TRUE(s.league->top.empty());
  ResetDoorState();
  SetDoorClock(nullptr);
}

// HTML Tidy (Debian's tidy, installed by the project's script when missing) knows HTML5: the
// page must pass it without an error or a warning.
TEST(WebBulletin, PageIsValidHtmlToTidy) {
  auto haveTidy = [] { return std::system("command -v tidy >/dev/null 2>&1") == 0; };
  if (!haveTidy())
    (void)!std::system(
        ("timeout 60 " + std::string(LNR_SOURCE_DIR) + "/tools/install-tool.sh tidy tidy >/dev/null 2>&1").c_str());
  if (!haveTidy()) GTEST_SKIP() << "no validator: tidy is not installed and tools/install-tool.sh could not install it";
  ScratchDir dir;
  WebStandings s = Sample();
  for (int pass = 0; pass < 3; ++pass) {
    if (pass == 1)
      s.league = WebLeague{"Tri<Board>", "2026-12", {Row(1, "Far & Away", 900, "Other <BBS>")}, std::nullopt};
    if (pass == 2) {
      s.top.clear();
      s.lastMonth.reset();
      s.boardName.clear();
    }
    WriteBytes("page.html", WebBulletinHtml(s));
    FILE* p = popen("tidy -q -e page.html 2>&1", "r");
    ASSERT_NE(p, nullptr);
    std::string report;
    char buf[4096];
    size_t n;
    while ((n = fread(buf, 1, sizeof buf, p)) > 0) report.append(buf, n);
    int status = pclose(p);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "pass " << pass << ": " << report;
    EXPECT_EQ(report, "") << "pass " << pass;
  }
}

// Only the name, the alias and the pins vary, since the tests below are about who is listed and
// under which name.
PlayerRecord Bowler(const char* name, const char* alias, int16_t pins) {
  PlayerRecord r;
  r.Name = name;
  r.Alias = alias;
  r.LastPlayed = "12-02-2026";
  r.TotalPins = pins;
  r.HighGame = 99;
  r.Average = 88;
  r.Games = 3;
  return r;
}

TEST(WebBulletin, TopTenIsTheBulletinsListing) {
  StandingsTable t{};
  for (int i = 1; i <= 12; ++i)
    t[static_cast<size_t>(i)] = Bowler(("P" + std::to_string(i)).c_str(), "", static_cast<int16_t>(i * 10));
  t[13] = Bowler("Nobody Yet", "", 0);
  std::vector<WebStandingsRow> rows = WebTopTen(t, false);
  ASSERT_EQ(rows.size(), 10u);
  EXPECT_EQ(rows[0].Name, "P12");
  EXPECT_EQ(rows[0].TotalPins, 120);
  EXPECT_EQ(rows[9].Name, "P3");
  EXPECT_EQ(rows[9].place, 10);

  StandingsTable few{};
  few[1] = Bowler("Ann Example", "Annie", 40);
  few[2] = Bowler("Bob Zero", "", 0);  // no pins: not listed
  rows = WebTopTen(few, true);
  ASSERT_EQ(rows.size(), 1u);
  EXPECT_EQ(rows[0].Name, "Annie");  // the alias, as on the bulletins
  EXPECT_EQ(WebTopTen(few, false)[0].Name, "Ann Example");
}

TEST(WebBulletin, WrittenWheneverConfiguredWithTheOtherBulletins) {
  ScratchDir dir;
  WriteBytes("PLAYER.DAT", EncodePlayerRecord(Bowler("Ann Example", "<Annie>", 480)));
  ResetDoorState();
  Config().BbsName = "Pin Palace";
  Config().AnsiBulletin = "LNROLL.ANS";
  WriteBulletins();  // nothing switched on: no file touched, not even the lock
  EXPECT_FALSE(Exists("LNROLL.ANS"));
  EXPECT_FALSE(Exists("BULLETIN.LCK"));

  Config().htmlBulletin = "LNROLL.HTM";
  Config().jsonBulletin = "LNROLL.JSN";
  Config().AliasAllowed = true;
  WriteBulletins();  // the web files need no BULLITENS
  EXPECT_FALSE(Exists("LNROLL.ANS"));
  EXPECT_NE(ReadBytes("LNROLL.HTM").find("<td class=\"name\">&lt;Annie&gt;</td>"), std::string::npos);
  EXPECT_NE(ReadBytes("LNROLL.JSN").find("\"name\": \"\\u003cAnnie>\""), std::string::npos);
  EXPECT_NE(ReadBytes("LNROLL.HTM").find("<h1 id=\"board\">Pin Palace</h1>"), std::string::npos);

  Config().BulletinsOn = true;
  Config().jsonBulletin = "";
  WriteBytes("LNROLL.JSN", "old");
  WriteBulletins();
  EXPECT_NE(ReadBytes("LNROLL.ANS").find("<Annie>"), std::string::npos);
  EXPECT_EQ(ReadBytes("LNROLL.JSN"), "old");  // an empty path is skipped
  ResetDoorState();
}

TEST(WebBulletin, AnotherNodeWritingBulletinsHoldsThisOneBack) {
  ScratchDir dir;
  WriteBytes("PLAYER.DAT", EncodePlayerRecord(Bowler("Ann Example", "", 480)));
  ResetDoorState();
  Config().htmlBulletin = "LNROLL.HTM";
  int ready[2];
  ASSERT_EQ(pipe(ready), 0);
  pid_t pid = fork();
  if (pid == 0) {
    // The other node: holds the bulletins' lock for a while, and fails when the page is
    // written before it lets go.
    int fd = open("BULLETIN.LCK", O_RDWR | O_CREAT, 0666);
    struct flock fl {};
    fl.l_type = F_WRLCK;
    fl.l_whence = SEEK_SET;
    if (fcntl(fd, F_OFD_SETLKW, &fl) != 0) _exit(2);
    if (write(ready[1], "x", 1) != 1) _exit(2);
    usleep(300 * 1000);
    _exit(Exists("LNROLL.HTM") ? 1 : 0);
  }
  char c;
  ASSERT_EQ(read(ready[0], &c, 1), 1);
  WriteBulletins();
  int status = 0;
  waitpid(pid, &status, 0);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "the page was written while the lock was held";
  EXPECT_TRUE(Exists("LNROLL.HTM"));
  close(ready[0]);
  close(ready[1]);
  ResetDoorState();
}

// Names as the web files show them: the feed the whole standings name, the page the 20
// characters the bulletins show; neither with the blank a one-word name is stored with.  A
// row with no date has a null lastPlayed.
TEST(WebBulletin, FeedCarriesWholeNamesThePageTwentyNeitherATrailingBlank) {
  ScratchDir dir;
  test::FakeClock clock;
  clock.now = kChristmasMorning;
  ResetDoorState();
  SetDoorClock(&clock);
  Config().htmlBulletin = "LNROLL.HTM";
  Config().jsonBulletin = "LNROLL.JSN";
  PlayerRecord oneWord = Bowler("Strike ", "", 500);
  PlayerRecord whole = Bowler("Bartholomewsons Wolfeschlegels", "", 400);  // 30 characters
  PlayerRecord blankAt20 = Bowler("Maximilianusxxxxxxx Stone", "", 300);   // a blank as its 20th
  PlayerRecord undated = Bowler("Ann Example", "", 200);
  undated.LastPlayed = "00-00-0000";
  WriteBytes("PLAYER.DAT", EncodePlayerRecord(oneWord) + EncodePlayerRecord(whole) + EncodePlayerRecord(blankAt20) +
                               EncodePlayerRecord(undated));
  WriteBytes("LNRWIN.DAT", "Champ \r\n1,234\r\n");
  WriteWebBulletins();
  const std::string page = ReadBytes("LNROLL.HTM"), feed = ReadBytes("LNROLL.JSN");
  for (const char* name : {"Strike", "Bartholomewsons Wolf", "Maximilianusxxxxxxx"})
    EXPECT_NE(page.find(std::string("<td class=\"name\">") + name + "</td>"), std::string::npos) << name;
  EXPECT_NE(page.find("<span class=\"name\">Champ</span>"), std::string::npos);
  for (const char* name : {"Strike", "Bartholomewsons Wolfeschlegels", "Maximilianusxxxxxxx Stone"})
    EXPECT_NE(feed.find(std::string("\"name\": \"") + name + "\", \"lastPlayed\": "), std::string::npos) << name;
  EXPECT_NE(feed.find("\"name\": \"Ann Example\", \"lastPlayed\": null"), std::string::npos) << feed;
  EXPECT_NE(feed.find("\"lastMonthWinner\": {\"name\": \"Champ\", \"totalPins\": 1234}"), std::string::npos);
  EXPECT_EQ(feed.find("0000-00-00"), std::string::npos);
  SetDoorClock(nullptr);
  ResetDoorState();
}

mode_t ModeAt(const std::string& path) {
  struct stat st {};
  if (::lstat(path.c_str(), &st) != 0) return 0;
  return st.st_mode;
}

// The web root may be another user's: a link planted at the page's name is replaced by the
// page, never written through (here onto the player file), and a dangling one likewise; the
// files are 0644 whatever the umask.  Leftover temporaries are looked for beside the name.
TEST(WebFiles, ALinkAtTheNameIsReplacedNeverWrittenThrough) {
  ScratchDir dir;
  const std::string players = EncodePlayerRecord(Bowler("Ann Example", "", 480));
  WriteBytes("PLAYER.DAT", players);
  std::filesystem::create_directory("web");
  ASSERT_EQ(::symlink("../PLAYER.DAT", "web/LNROLL.HTM"), 0);
  ASSERT_EQ(::symlink("../gone/scores.json", "web/LNROLL.JSN"), 0);
  ResetDoorState();
  Config().htmlBulletin = "web/LNROLL.HTM";
  Config().jsonBulletin = "web/LNROLL.JSN";
  const mode_t mask = ::umask(077);
  WriteWebBulletins();
  ::umask(mask);
  EXPECT_EQ(ReadBytes("PLAYER.DAT"), players);
  for (const char* path : {"web/LNROLL.HTM", "web/LNROLL.JSN"}) {
    EXPECT_TRUE(S_ISREG(ModeAt(path))) << path;
    EXPECT_EQ(ModeAt(path) & 07777, 0644u) << path;
  }
  EXPECT_NE(ReadBytes("web/LNROLL.HTM").find("Ann Example"), std::string::npos);
  EXPECT_FALSE(Exists("gone"));

  // A node killed during a replace left a temporary beside the page; the player file's own
  // temporary (another lock guards it) is no concern of the page's, link or no link.
  WriteBytes("web/LNROLL.HTM.lnrtmp-AbC123", "half");
  WriteBytes("PLAYER.DAT.lnrtmp-AbC123", "another node's save");
  std::filesystem::remove("web/LNROLL.HTM");
  ASSERT_EQ(::symlink("../PLAYER.DAT", "web/LNROLL.HTM"), 0);
  EXPECT_EQ(RemoveStaleTemporaries("web/LNROLL.HTM", kBulletinsLock, TemporaryPlace::Name), 1);
  EXPECT_FALSE(Exists("web/LNROLL.HTM.lnrtmp-AbC123"));
  EXPECT_TRUE(Exists("PLAYER.DAT.lnrtmp-AbC123"));
  ResetDoorState();
}

int CountOf(const std::string& text, const std::string& part) {
  int n = 0;
  for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
  return n;
}

// A web file that cannot be written is logged once, not at every game, and again only after
// it was mended and broke anew; the other file is still written, and the visit goes on.
TEST(WebFiles, OneThatCannotBeWrittenIsLoggedOnceAndTheOtherIsStillWritten) {
  struct Case {
    const char* what;
    std::string page, feed, bad;
    std::function<void()> breakIt, mendIt;
  };
  std::vector<Case> cases = {
      {"a directory that is not there", "nodir/LNROLL.HTM", "LNROLL.JSN", "nodir/LNROLL.HTM",
       [] { std::filesystem::remove_all("nodir"); }, [] { std::filesystem::create_directory("nodir"); }},
      {"a directory standing at the name", "LNROLL.HTM", "feed", "feed",
       [] { std::filesystem::create_directories("feed/inside"); }, [] { std::filesystem::remove_all("feed"); }},
  };
  if (::geteuid() != 0)  // root writes into any directory
    cases.push_back({"a directory the door may not write", "LNROLL.HTM", "locked/LNROLL.JSN", "locked/LNROLL.JSN",
                     [] {
                       std::filesystem::create_directory("locked");
                       ::chmod("locked", 0555);
                     },
                     [] { ::chmod("locked", 0755); }});
  for (const Case& c : cases) {
    ScratchDir dir;
    SetSyslogEnabled(false);
    StartSysopLog();
    WriteBytes("PLAYER.DAT", EncodePlayerRecord(Bowler("Ann Example", "", 480)));
    ResetDoorState();
    Config().htmlBulletin = c.page;
    Config().jsonBulletin = c.feed;
    const std::string good = c.bad == c.page ? c.feed : c.page;
    const std::string line = "web: cannot write " + c.bad + ": ";
    c.breakIt();
    WriteWebBulletins();
    EXPECT_TRUE(Exists(good)) << c.what;
    std::filesystem::remove(good);
    WriteWebBulletins();  // the next game: written again, not logged again
    EXPECT_TRUE(Exists(good)) << c.what;
    EXPECT_EQ(CountOf(ReadBytes(SysopLogPath()), line), 1) << c.what << "\n" << ReadBytes(SysopLogPath());
    c.mendIt();
    WriteWebBulletins();
    EXPECT_TRUE(S_ISREG(ModeAt(c.bad))) << c.what;
    std::filesystem::remove(c.bad);
    c.breakIt();
    WriteWebBulletins();
    EXPECT_EQ(CountOf(ReadBytes(SysopLogPath()), line), 2) << c.what;
    c.mendIt();
    ResetSysopLog();
  }

  // Standings that cannot be read (a directory where the winners file should be): the files
  // are left as they are rather than emptied, and the log says so once.
  ScratchDir dir;
  SetSyslogEnabled(false);
  StartSysopLog();
  WriteBytes("PLAYER.DAT", EncodePlayerRecord(Bowler("Ann Example", "", 480)));
  std::filesystem::create_directory("LNRWIN.DAT");
  ResetDoorState();
  Config().htmlBulletin = "LNROLL.HTM";
  WriteBytes("LNROLL.HTM", "yesterday's page");
  WriteWebBulletins();
  WriteWebBulletins();
  EXPECT_EQ(ReadBytes("LNROLL.HTM"), "yesterday's page");
  EXPECT_EQ(CountOf(ReadBytes(SysopLogPath()), "web: cannot read LNRWIN.DAT for LNROLL.HTM: "), 1)
      << ReadBytes(SysopLogPath());
  ResetSysopLog();
  ResetDoorState();
}

// The web files follow the standings: a save that changes what they show rewrites them (a
// game, the save at a hang-up with a game counted), one that changes nothing does not.
TEST(WebFiles, RewrittenWhenASaveChangesTheStandings) {
  ScratchDir dir;
  SetDoorClock(nullptr);  // the file's date and the clock's agree: no turn of the month
  ResetDoorState();
  Config().htmlBulletin = "LNROLL.HTM";
  Config().jsonBulletin = "LNROLL.JSN";
  PlayerRecord ann = Bowler("Ann Example", "", 0);
  ann.Games = 0;
  WriteBytes("PLAYER.DAT", EncodePlayerRecord(ann));
  PlayerIndex() = 0;
  LoadPlayer();
  CurrentPlayer().Games = 1;
  RecordGameResult(123);
  EXPECT_NE(ReadBytes("LNROLL.JSN").find("\"totalPins\": 123"), std::string::npos);
  EXPECT_NE(ReadBytes("LNROLL.HTM").find("<td class=\"total\">123</td>"), std::string::npos);

  std::filesystem::remove("LNROLL.HTM");
  std::filesystem::remove("LNROLL.JSN");
  SavePlayer();  // "See High Scores? N": nothing new
  EXPECT_FALSE(Exists("LNROLL.HTM"));
  EXPECT_FALSE(Exists("LNROLL.JSN"));

  CurrentPlayer().Games = 2;  // a second game begun, then the line is gone: the exit's save
  SavePlayer();
  EXPECT_NE(ReadBytes("LNROLL.JSN").find("\"games\": 2"), std::string::npos);
  EXPECT_TRUE(Exists("LNROLL.HTM"));
  ResetDoorState();
  ResetPlayersState();
}

}  // namespace
}  // namespace lnr
