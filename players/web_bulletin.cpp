/*
 * Builds the high scores for the web as an HTML page and a JSON feed, both from one WebStandings,
 * so the two show the same moment. ReadWebStandings fills it from the clock, the player file, the
 * winners file and, through a hook, the league; WebBulletinHtml and WebBulletinJson only turn it
 * into text. WriteWebBulletins runs the whole path under the bulletins' lock and replaces the
 * files the configuration names. Names and dates stay CP437 bytes until HtmlText or JsonString
 * converts and escapes them at the last step. The set of failing files lasts as long as the
 * process.
 */
#include "players/web_bulletin.h"

#include <cstdio>
#include <cstdlib>
#include <set>

#include "door/door_config.h"
#include "door/local/ascii.h"
#include "door/local/cp437.h"
#include "door/supervision.h"
#include "door/sysop_log.h"
#include "players/bulletins.h"
#include "players/file_error.h"
#include "players/league_calls.h"

namespace lnr {

namespace {

// Used twice, and the two uses must agree: WebTopTen stops after this many places, and TableHtml
// fills the table with blank places up to it.
constexpr int kTopPlaces = 10;
constexpr size_t kPageNameWidth = 20;    // as the boards and bulletins show a name
constexpr unsigned kWebFileMode = 0644;  // the page is public

// A name on the page: 20 characters, as the bulletins show it, without a trailing blank.
std::string PageName(const std::string& name) {
  // The cut comes before HtmlText, while one byte is still one character. Cutting the finished
  // HTML could split a UTF-8 sequence or a reference such as &amp;.
  return WithoutTrailingBlanks(std::string_view(name).substr(0, kPageNameWidth));
}

const char* const kMonthNames[12] = {"January", "February", "March",     "April",   "May",      "June",
                                     "July",    "August",   "September", "October", "November", "December"};

// width is a minimum: 7 in width 2 gives "07", while 2026 in width 2 stays "2026". The buffer
// holds a 32-bit int at the widths used here, 2 to 4.
std::string Digits(int value, int width) {
  char buf[16];
  std::snprintf(buf, sizeof buf, "%0*d", width, value);
  return buf;
}

// Pads only what three digits can hold: 87 becomes "087", while 1000 and negative values are
// printed as they are.
std::string ZeroPadded3(int value) { return value >= 0 && value < 1000 ? Digits(value, 3) : std::to_string(value); }

// The first seven characters are the month key "YYYY-MM" that the feed and the league hook cut out
// with substr(0, 7).
std::string IsoDate(const DateTime& t) { return Digits(t.year, 4) + "-" + Digits(t.month, 2) + "-" + Digits(t.day, 2); }
std::string IsoTime(const DateTime& t) {
  return IsoDate(t) + "T" + Digits(t.hour, 2) + ":" + Digits(t.minute, 2) + ":" + Digits(t.second, 2);
}
std::string MonthText(const DateTime& t) {
  // A month outside 1-12 shows as "?", which keeps the index within the twelve names.
  return std::string(t.month >= 1 && t.month <= 12 ? kMonthNames[t.month - 1] : "?") + " " + std::to_string(t.year);
}

// "YYYY-MM" as "December 2026"; the text itself when it is not such a month.
std::string MonthOfText(const std::string& m) {
  // "2026-12" is split into characters 0-3 and 5-6. atoi gives 0 for text that does not start with
  // a number, so "abcd-12" fails the range test below and is returned unchanged.
  if (m.size() == 7 && m[4] == '-') {
    DateTime t;
    t.year = std::atoi(m.substr(0, 4).c_str());
    t.month = std::atoi(m.substr(5, 2).c_str());
    if (t.year > 0 && t.month >= 1 && t.month <= 12) return MonthText(t);
  }
  return m;
}

// "MM-DD-YYYY" as "YYYY-MM-DD"; empty when the text is not such a date ("00-00-0000", the
// filler rows' and an undated row's, is none).
std::string IsoFromDoorDate(const std::string& d) {
  if (d.size() != 10 || d[2] != '-' || d[5] != '-') return {};
  // Digits are checked one by one before atoi, which would accept a blank or a sign in front and
  // stop quietly at a letter.
  for (size_t i : {0, 1, 3, 4, 6, 7, 8, 9})
    if (d[i] < '0' || d[i] > '9') return {};
  const int month = std::atoi(d.substr(0, 2).c_str()), day = std::atoi(d.substr(3, 2).c_str());
  const int year = std::atoi(d.substr(6, 4).c_str());
  if (month < 1 || month > 12 || day < 1 || day > 31 || year < 1) return {};
  // The parts are moved as text, so the leading zeros survive: "12-05-2026" becomes "2026-12-05".
  return d.substr(6, 4) + "-" + d.substr(0, 2) + "-" + d.substr(3, 2);
}

// The winners file keeps its figure as text ("12,345"); the feed gives the number.
int FigureValue(const std::string& text) {
  // "12,345" goes 1, 12, then past the comma to 123, 1234 and 12345. An empty text gives 0, and so
  // does one with a character other than digits and commas.
  int v = 0;
  for (char c : text) {
    if (c >= '0' && c <= '9')
      v = v * 10 + (c - '0');
    else if (c != ',')
      return 0;
    // Tested after each character, so v is at most 1000000 before the next multiplication and the
    // int cannot overflow, however long the text is.
    if (v > 1000000) return 0;
  }
  return v;
}

// ---- the page ----

// The door's DOS palette on black; each column keeps its colour from the ANSI bulletin.
const char kStyle[] = R"css(
:root{color-scheme:dark}
html{background:#000;-webkit-text-size-adjust:100%;text-size-adjust:100%}
body{margin:0;padding:.75rem .5rem;background:#000;color:#AAAAAA;
font:15px/1.35 "DejaVu Sans Mono","Liberation Mono","Noto Sans Mono",Menlo,Monaco,Consolas,"Lucida Console","Courier New",monospace}
main{max-width:100ch;margin:0 auto}
#this-month{max-width:80ch;margin:0 auto}
h1{margin:0 0 .5rem;font-size:1.2em;font-weight:bold;color:#55FFFF;overflow-wrap:anywhere;text-align:center}
h2{margin:0;font-size:1em;font-weight:normal}
section+section{margin-top:1.5rem}
p{margin:.4rem 0}
abbr{text-decoration:none}
.band{display:flex;white-space:pre;background:#AAAAAA;line-height:1.17}
.band .fill{flex:1 1 0;min-width:0;overflow:hidden}
.band .mid{flex:0 1 auto;min-width:0;white-space:normal;overflow-wrap:anywhere;text-align:center}
.band .mid .y{white-space:pre}
.k{color:#000}.w{color:#FFFFFF}.y{color:#FFFF55}.g{color:#555555}.b{color:#0000AA}.r{color:#AA0000}
.blocks{display:block;overflow:hidden;white-space:pre;color:#AAAAAA;line-height:1}
table{width:100%;border-collapse:collapse;table-layout:auto}
th{background:#AAAAAA;color:#AA0000;font-weight:normal;text-align:left;padding:0 .4ch;white-space:nowrap}
td{padding:0 .4ch;white-space:nowrap;vertical-align:top}
.place{color:#FF5555;text-align:right;width:2ch}
.name{color:#FFFFFF;white-space:normal;overflow-wrap:anywhere}
.date{color:#FFFF55}
.high{color:#55FF55}.high .avg{color:#00AA00}
.games{color:#AA00AA;text-align:right}
.total{color:#FFFFFF;text-align:right}
.board{color:#55FFFF;white-space:normal;overflow-wrap:anywhere;padding-left:1ch}
th.place,th.games,th.total,th.high,th.date,th.name,th.board{color:#AA0000}
tr.filler td,tr.filler td span{color:#555555}
.info{color:#AAAAAA}.info .name,.info .figure{color:#FFFFFF}.info .label{color:#AA0000}
footer{margin-top:1rem;color:#555555;font-size:.85em}
@media (max-width:60rem){
table.league tr{display:grid;grid-template-columns:3ch minmax(0,1fr) auto auto;grid-template-areas:"p n n t" "p d h g" "p c c c";column-gap:1ch}
table.league thead tr{background:#AAAAAA}
table.league tbody tr{padding:.15rem 0;border-bottom:1px solid #222}
table.league td,table.league th{padding:0}
table.league .place{grid-area:p;width:auto}table.league .name{grid-area:n}table.league .total{grid-area:t}
table.league .date{grid-area:d}table.league .high{grid-area:h}table.league .games{grid-area:g}
table.league .board{grid-area:c;padding-left:0}
}
@media (max-width:34rem){
body{font-size:13px;padding:.5rem .25rem}
tr{display:grid;grid-template-columns:3ch minmax(0,1fr) auto auto;grid-template-areas:"p n n t" "p d h g";column-gap:1ch}
table.league tr{grid-template-areas:"p n n t" "p d h g" "p c c c"}
thead tr{background:#AAAAAA}
tbody tr{padding:.15rem 0;border-bottom:1px solid #222}
td,th{padding:0}
.place{grid-area:p;width:auto}.name{grid-area:n}.total{grid-area:t}.date{grid-area:d}.high{grid-area:h}.games{grid-area:g}
.board{grid-area:c;padding-left:0}
}
)css";

// The glyph is a string because the box characters take several bytes in UTF-8, which a repeated
// char could not hold. A count of 0 or less gives an empty text.
std::string Fill(const char* glyphUtf8, int count) {
  std::string s;
  for (int i = 0; i < count; ++i) s += glyphUtf8;
  return s;
}

const std::string kDash = "\u2500", kDouble = "\u2550";
// Rules and blocks longer than the widest section (the league's, 100 characters): each is cut
// to its box's width.
constexpr int kRuleLength = 50, kBlocksLength = 100;

// A line of the light-grey title box: corner, a rule that gives way on a narrow screen, the
// middle, the rule again, corner.
std::string Band(const char* tag, const std::string& left, const std::string& fill, const std::string& middle,
                 const std::string& right) {
  // The same rule goes on both sides of the middle. Both have flex 1 1 0 in the stylesheet, so
  // they take equal shares of the free width and the middle stays centred. aria-hidden keeps
  // screen readers from reading out the line characters.
  std::string rule = "<span class=\"fill\" aria-hidden=\"true\">" + fill + "</span>";
  return std::string("<") + tag + " class=\"band\">" + left + rule + middle + rule + right + "</" + tag + ">\n";
}

// heading goes into the page as it is, so the caller passes finished HTML: the league's name goes
// through HtmlText first, while the fixed title has nothing to escape.
std::string TitleBox(const std::string& heading) {
  std::string out;
  // The middle may wrap on a phone (a league's name of 30 characters is wider than the screen).
  out += Band("h2", "<span class=\"k\" aria-hidden=\"true\">\u250C</span>",
              "<span class=\"k\">" + Fill("\u2500", kRuleLength) + "</span>",
              "<span class=\"mid\"><span class=\"y\" aria-hidden=\"true\">" + Fill("\u2500", 3) + kDouble + kDouble +
                  " </span><span class=\"g\">" + heading + "</span><span class=\"y\" aria-hidden=\"true\"> " + kDouble +
                  kDouble + Fill("\u2500", 3) + "</span></span>",
              "<span class=\"w\" aria-hidden=\"true\">\u2510</span>");
  return out;
}

std::string SubtitleBox(const std::string& text) {
  std::string out;
  // Two bands follow the title's: the text between the side lines, then the bottom edge. The text
  // is put in unescaped, as in TitleBox.
  out += Band("div", "<span class=\"k\" aria-hidden=\"true\">\u2502</span>", Fill("\u00A0", kRuleLength),
              "<span class=\"b\">" + text + "</span>", "<span class=\"w\" aria-hidden=\"true\">\u2502</span>");
  out += Band("div", "<span class=\"k\" aria-hidden=\"true\">\u2514</span>",
              "<span class=\"w\">" + Fill("\u2500", kRuleLength) + "</span>",
              "<span class=\"w\" aria-hidden=\"true\">" + Fill("\u2500", 4) + "</span>",
              "<span class=\"w\" aria-hidden=\"true\">\u2518</span>");
  return out;
}

std::string Blocks() {
  return "<div class=\"blocks\" aria-hidden=\"true\">" + Fill("\u2580", kBlocksLength) + "</div>\n";
}

// html is inserted unchanged. Cells with text from a file must pass HtmlText before they come
// here; numbers need no escaping.
std::string Cell(const char* cls, const std::string& html) {
  return std::string("<td class=\"") + cls + "\">" + html + "</td>";
}

// id and cls reach the stylesheet: "league" in the class selects the grid with a fourth column
// area for the board, so it belongs with withBoard true.
std::string TableHtml(const char* id, const char* cls, const std::vector<WebStandingsRow>& rows, bool withBoard) {
  std::string out = std::string("<table id=\"") + id + "\" class=\"" + cls + "\">\n<thead><tr>";
  out +=
      "<th class=\"place\" scope=\"col\"><abbr title=\"Place\">#</abbr></th><th class=\"name\" scope=\"col\">Name</th>";
  out += "<th class=\"date\" scope=\"col\">Last Played</th><th class=\"high\" scope=\"col\">High Game/Avge</th>";
  out += "<th class=\"games\" scope=\"col\">Games</th><th class=\"total\" scope=\"col\">Pin Total</th>";
  if (withBoard) out += "<th class=\"board\" scope=\"col\">Board</th>";
  out += "</tr></thead>\n<tbody>\n";
  // Stands for the next place to fill. With no rows it stays 1, and the filler loop writes all ten
  // places.
  int place = 1;
  for (const WebStandingsRow& r : rows) {
    out += "<tr class=\"player\">" + Cell("place", std::to_string(r.place)) + Cell("name", HtmlText(PageName(r.Name))) +
           Cell("date", HtmlText(r.LastPlayed)) +
           Cell("high", ZeroPadded3(r.HighGame) + "/<span class=\"avg\">" + ZeroPadded3(r.Average) + "</span>") +
           Cell("games", r.Games >= 0 && r.Games < 10 ? Digits(r.Games, 2) : std::to_string(r.Games)) +
           Cell("total", WithComma(r.TotalPins));
    if (withBoard) out += Cell("board", HtmlText(r.board));
    out += "</tr>\n";
    // Follows the row's own place rather than a counter: after rows 1, 2 and 3 it is 4, and the
    // fillers run from 4 to 10.
    place = r.place + 1;
  }
  // The bulletin's filler rows for the places nobody holds yet.
  for (; place <= kTopPlaces; ++place) {
    out += "<tr class=\"filler\">" + Cell("place", std::to_string(place)) + Cell("name", "LaNeRoLLeR/96") +
           Cell("date", "00-00-0000") + Cell("high", "000/<span class=\"avg\">000</span>") + Cell("games", "00") +
           Cell("total", "0");
    if (withBoard) out += Cell("board", "");
    out += "</tr>\n";
  }
  out += "</tbody>\n</table>\n";
  return out;
}

// ---- the feed ----

std::string JsonRow(const WebStandingsRow& r, bool withBoard) {
  // The filler date and other texts that are no date come back empty and are written as null, not
  // as a quoted text, so a reader of the feed meets either an ISO date or null.
  std::string iso = IsoFromDoorDate(r.LastPlayed);
  std::string out = "{\"place\": " + std::to_string(r.place) + ", \"name\": " + JsonString(r.Name) +
                    ", \"lastPlayed\": " + (iso.empty() ? std::string("null") : "\"" + iso + "\"") +
                    ", \"highGame\": " + std::to_string(r.HighGame) + ", \"average\": " + std::to_string(r.Average) +
                    ", \"games\": " + std::to_string(r.Games) + ", \"totalPins\": " + std::to_string(r.TotalPins);
  if (withBoard) out += ", \"board\": " + JsonString(r.board);
  return out + "}";
}

// indent is that of the line which opens the list: rows go two spaces deeper and the closing
// bracket returns to it. It changes the layout only, not the data.
std::string JsonRows(const std::vector<WebStandingsRow>& rows, bool withBoard, const char* indent) {
  if (rows.empty()) return "[]";
  std::string out = "[\n";
  // JSON allows no comma after the last element, hence the test for a following row. An empty list
  // has already left as "[]".
  for (size_t i = 0; i < rows.size(); ++i)
    out += std::string(indent) + "  " + JsonRow(rows[i], withBoard) + (i + 1 < rows.size() ? ",\n" : "\n");
  return out + indent + "]";
}

}  // namespace

// Sorts the caller's table in place, so its earlier order is lost. Index 1 holds first place, as
// in WinnersFileText, where table[1] is the winner.
std::vector<WebStandingsRow> WebTopTen(StandingsTable& table, bool aliasAllowed) {
  SortStandings(table, StandingsField::TotalPins);
  std::vector<WebStandingsRow> rows;
  for (int place = 1; place <= kTopPlaces; ++place) {
    const PlayerRecord& p = table[static_cast<size_t>(place)];
    // After the sort by total pins, the first record with none ends the list: the players with
    // pins stand before it. Fewer than ten players therefore give fewer rows, and the page adds
    // its fillers itself.
    if (p.TotalPins == 0) break;
    rows.push_back(
        {place, WholeStandingsName(p, aliasAllowed), p.LastPlayed, p.HighGame, p.Average, p.Games, p.TotalPins, ""});
  }
  return rows;
}

std::string HtmlText(std::string_view cp437) {
  std::string out;
  for (char c : cp437) {
    switch (c) {
      case '&': out += "&amp;"; break;
      case '<': out += "&lt;"; break;
      case '>': out += "&gt;"; break;
      case '"': out += "&quot;"; break;
      case '\'': out += "&#39;"; break;
      // The cast keeps bytes from 0x80 up positive where char is signed; the box and accented
      // characters of CP437 lie there.
      default: AppendUtf8(out, Cp437ToUnicode(static_cast<uint8_t>(c)));
    }
  }
  return out;
}

std::string JsonString(std::string_view cp437) {
  std::string out = "\"";
  for (char c : cp437) {
    char32_t cp = Cp437ToUnicode(static_cast<uint8_t>(c));
    // The tests look at the converted code point, not at the byte, so the escape decision is made
    // for the character that is actually written.
    if (cp == '"' || cp == '\\') {
      out += '\\';
      out += static_cast<char>(cp);
    } else if (cp < 0x20 || cp == '<' || cp == 0x7F) {
      char buf[8];
      std::snprintf(buf, sizeof buf, "\\u%04x", static_cast<unsigned>(cp));
      out += buf;
    } else {
      AppendUtf8(out, cp);
    }
  }
  return out + "\"";
}

// Puts the page together from top to bottom in one string. The board's name is escaped once here
// because it is used twice, in the title and in the heading.
std::string WebBulletinHtml(const WebStandings& s) {
  const std::string board = HtmlText(s.boardName);
  std::string out;
  out += "<!DOCTYPE html>\n<html lang=\"en\">\n<head>\n<meta charset=\"utf-8\">\n";
  out += "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">\n";
  out += "<meta name=\"generator\" content=\"LaNeRoLLeR\">\n";
  // Without a board name the dash is left out too, so the title does not end in a separator.
  out += "<title>LaNeRoLLeR High Scores" + (board.empty() ? std::string() : " \u2013 " + board) + "</title>\n";
  out += "<style>" + std::string(kStyle) + "</style>\n</head>\n<body>\n<main>\n";
  out += "<h1 id=\"board\">" + board + "</h1>\n";
  out += "<section id=\"this-month\">\n";
  out += TitleBox("LaNeRoLLeR High Scores");
  out += SubtitleBox("Top 10 Bowlers");
  out += "<p class=\"info\" id=\"month\"><span class=\"label\">This month:</span> <span class=\"figure\">" +
         MonthText(s.written) + "</span></p>\n";
  out += TableHtml("top-ten", "scores", s.top, false);
  out += Blocks();
  out += "<p class=\"info\" id=\"last-month\"><span class=\"label\">Last month's winner:</span> ";
  // value is text from the winners file with its comma already in place, so it is only escaped.
  // The league's figure below is a number and needs WithComma.
  if (s.lastMonth)
    out += "<span class=\"name\">" + HtmlText(PageName(s.lastMonth->Name)) + "</span> with <span class=\"figure\">" +
           HtmlText(s.lastMonth->value) + "</span> pins";
  else
    out += "<span class=\"name\">UnKnown</span>";
  out += "</p>\n</section>\n";
  // Without a league the whole section is left out. A league without a month loses only its month
  // line, and one without a last winner shows "UnKnown".
  if (s.league) {
    out += "<section id=\"league-standings\">\n";
    out += TitleBox(HtmlText(s.league->Name) + " League");
    out += SubtitleBox("Top 10 across the boards");
    if (!s.league->month.empty())
      out +=
          "<p class=\"info\" id=\"league-month\"><span class=\"label\">League month:</span> <span class=\"figure\">" +
          HtmlText(MonthOfText(s.league->month)) + "</span></p>\n";
    out += TableHtml("league", "scores league", s.league->top, true);
    out += Blocks();
    out += "<p class=\"info\" id=\"league-last-month\"><span class=\"label\">Last month's league winner:</span> ";
    if (s.league->lastMonth)
      out += "<span class=\"name\">" + HtmlText(PageName(s.league->lastMonth->Name)) +
             "</span> of <span class=\"board\">" + HtmlText(s.league->lastMonth->board) +
             "</span> with <span class=\"figure\">" + WithComma(s.league->lastMonth->TotalPins) + "</span> pins";
    else
      out += "<span class=\"name\">UnKnown</span>";
    out += "</p>\n</section>\n";
  }
  out += "<footer>Written <time id=\"written\" datetime=\"" + IsoTime(s.written) + "\">" + Digits(s.written.month, 2) +
         "-" + Digits(s.written.day, 2) + "-" + Digits(s.written.year, 4) + " " + Digits(s.written.hour, 2) + ":" +
         Digits(s.written.minute, 2) + "</time> by LaNeRoLLeR</footer>\n";
  out += "</main>\n</body>\n</html>\n";
  return out;
}

// Each text goes through JsonString and each number through to_string, so quotes or backslashes in
// a name cannot break the document. Missing parts are written as null, so the keys of the outer
// object are always present.
std::string WebBulletinJson(const WebStandings& s) {
  std::string out = "{\n";
  out += "  \"format\": \"lnroll-standings\",\n  \"version\": 1,\n";
  out += "  \"board\": " + JsonString(s.boardName) + ",\n";
  out += "  \"month\": \"" + IsoDate(s.written).substr(0, 7) + "\",\n";
  out += "  \"written\": \"" + IsoTime(s.written) + "\",\n";
  out += "  \"topTen\": " + JsonRows(s.top, false, "  ") + ",\n";
  out += "  \"lastMonthWinner\": ";
  if (s.lastMonth)
    out += "{\"name\": " + JsonString(s.lastMonth->Name) +
           ", \"totalPins\": " + std::to_string(FigureValue(s.lastMonth->value)) + "}";
  else
    out += "null";
  out += ",\n  \"league\": ";
  if (s.league) {
    const WebLeague& l = *s.league;
    out += "{\n    \"name\": " + JsonString(l.Name) + ",\n";
    out += "    \"month\": " + (l.month.empty() ? std::string("null") : JsonString(l.month)) + ",\n";
    out += "    \"topTen\": " + JsonRows(l.top, true, "    ") + ",\n";
    out += "    \"lastMonthWinner\": ";
    if (l.lastMonth)
      out += "{\"name\": " + JsonString(l.lastMonth->Name) + ", \"board\": " + JsonString(l.lastMonth->board) +
             ", \"totalPins\": " + std::to_string(l.lastMonth->TotalPins) + "}";
    else
      out += "null";
    out += "\n  }";
  } else
    out += "null";
  return out + "\n}\n";
}

WebStandings CurrentWebStandings() {
  WebStandings s;
  std::string failedFile;
  FileStatus read = ReadWebStandings(s, failedFile);
  // StopOnFileError ends the run, so a caller of this variant gets complete standings or does not
  // return. WriteWebBulletins uses ReadWebStandings instead, to log the error and let the game go
  // on.
  if (!read.Ok()) StopOnFileError(failedFile, "reading", read.error);
  return s;
}

FileStatus ReadWebStandings(WebStandings& s, std::string& failedFile) {
  // Starts from empty standings, so nothing of an earlier read is left in an object that is used
  // again. On an error s is only partly filled and should not be shown.
  s = WebStandings{};
  s.boardName = PrintableText(Config().BbsName);
  s.written = DoorClock().Now();
  StandingsTable players;
  int count = 0;
  // Set before each read, so that a plain return leaves the name of the file that failed. It is
  // cleared once both files are read.
  failedFile = kPlayerFile;
  if (FileStatus read = ReadStandingsTable(players, count); !read.Ok()) return read;
  s.top = WebTopTen(players, Config().AliasAllowed);
  failedFile = kWinnersFile;
  if (FileStatus read = ReadLastMonthWinner(1, s.lastMonth); !read.Ok()) return read;
  if (s.lastMonth) s.lastMonth->Name = WithoutTrailingBlanks(s.lastMonth->Name);
  failedFile.clear();
  // The hook may be unset, so it is tested before the call. It comes after s.written, whose month
  // it is given: 5 December 2026 gives "2026-12".
  if (LeagueIsSet() && LeagueCalls().webSection) LeagueCalls().webSection(IsoDate(s.written).substr(0, 7), s);
  return {};
}

namespace {

// The web files whose failure is logged and not yet mended: the files are rewritten after
// every game, and the log says so once, not at every game.
std::set<std::string>& FailingWebFiles() {
  // Created at the first call and kept until the process ends; each call works on the same set.
  static std::set<std::string> failing;
  return failing;
}

void NoteWebFileWritten(const std::string& path, const FileStatus& written, const std::string& what = "write") {
  // Action and path together make the key, so "write" and "read ... for" of one page are
  // remembered and logged apart.
  const std::string key = what + " " + path;
  if (written.Ok()) {
    FailingWebFiles().erase(key);
    return;
  }
  // insert reports whether the key is new. A repeated failure stops here without a log line; after
  // a success has removed the key, the next failure is logged again.
  if (!FailingWebFiles().insert(key).second) return;
  LogEvent(LogLevel::Error, "web: cannot " + key + ": " + FileErrorText(written.error) +
                                "; not updated until it can be (the game goes on)");
}

}  // namespace

void WriteWebBulletins() {
  const DoorConfig& config = Config();
  // Returns before the lock is taken, so a board without web files never waits for it.
  if (config.htmlBulletin.empty() && config.jsonBulletin.empty()) return;
  // One node at a time, as the bulletins: the files left last hold the newest standings.
  SharedFileLock lock(kBulletinsLock);
  if (lock.Abandoned()) return;  // ending: no web file without its lock
  WebStandings standings;
  std::string unread;
  // The files are left as they are when the standings cannot be read: an empty page is no news.
  if (FileStatus read = ReadWebStandings(standings, unread); !read.Ok()) {
    // One failed read concerns both files but gets one log line, under the page's path or, when no
    // page is set, the feed's.
    const std::string& any = config.htmlBulletin.empty() ? config.jsonBulletin : config.htmlBulletin;
    NoteWebFileWritten(any, FileStatus{read.error}, "read " + unread + " for");
    return;
  }
  // Pairs each path with the function that makes its contents. Both get the same standings object,
  // so page and feed carry the same time. The paths are references into the configuration, which
  // must outlive the loop.
  const struct {
    const std::string& path;
    std::string (*text)(const WebStandings&);
  } files[] = {{config.htmlBulletin, WebBulletinHtml}, {config.jsonBulletin, WebBulletinJson}};
  for (const auto& f : files) {
    if (f.path.empty()) continue;
    // The result goes to the log, not to a return, so a failure on the page does not keep the feed
    // from being written.
    NoteWebFileWritten(f.path, ReplaceAtName(f.path, f.text(standings), kWebFileMode));
  }
}

bool WebShownFieldsDiffer(const PlayerRecord& a, const PlayerRecord& b) {
  // Two records without pins count as equal even when their names differ. If only one has pins,
  // the TotalPins comparison below reports the change, so a player who enters or leaves the list
  // is noticed.
  if (a.TotalPins == 0 && b.TotalPins == 0) return false;  // listed in neither version
  // Name and Alias are both compared, whichever of them the configuration lets the list show; at
  // worst the files are rewritten without a visible change.
  return a.Name != b.Name || a.Alias != b.Alias || a.LastPlayed != b.LastPlayed || a.TotalPins != b.TotalPins ||
         a.HighGame != b.HighGame || a.Average != b.Average || a.Games != b.Games;
}

}  // namespace lnr
