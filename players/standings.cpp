/*
 * Draws the standings screens as coloured text at fixed positions over templates, and moves
 * between them on key presses. StandingsMenu is the hub: it loads the shared standings table
 * before each key wait, then opens a board, shows a notice or calls the replays or league screens.
 * CategoryBoard sorts that table by the category's field, pages through it and leaves the
 * scoreboard menu on screen for the hub's loop to serve. A shared flag, set when a board opens,
 * decides which title row a notice covers. SeeHighScores wraps the hub in the closing sequence and
 * ends the run.
 */
#include "players/standings.h"

#include <array>

#include "door/door_config.h"
#include "door/door_io.h"
#include "door/local/ascii.h"
#include "door/local/version.h"
#include "door/supervision.h"
#include "players/bulletins.h"
#include "players/league_calls.h"
#include "players/player_file.h"
#include "players/replay_menu.h"
#include "players/winners.h"
#include "screens/templates.h"

namespace lnr {

namespace {

// The league's keys are offered when a league is set and its boards are lent.
bool LeagueOffered() { return LeagueIsSet() && LeagueCalls().board && LeagueCalls().boardsList; }

constexpr int kBlack = 0, kBlue = 1, kGreen = 2, kRed = 4, kMagenta = 5, kBrown = 6, kGrey = 7, kDarkGrey = 8,
              kLightBlue = 9, kLightGreen = 10, kLightRed = 12, kYellow = 14, kWhite = 15;
constexpr int kNoticePauseMs = 2000;
constexpr int kPagePlaces = 10;
// With ten places to a page, the boards stop at place 50.
constexpr int kMaxPages = 5;
constexpr int kNameColumn = 3;  // the space before a board row's name, after the place number

// Every coloured piece is written with its own place: the positioned writes leave the door's
// colour memory behind, so a bare colour change after one of them could be skipped.
char WaitForKeyOf(std::string_view keys) {
  // Other keys are read and dropped. The pressed key is made upper case before the comparison, so
  // the letters in keys must be upper case to match.
  for (;;) {
    char key = static_cast<char>(UpperAsciiKey(DoorReadKey()));
    if (keys.find(key) != std::string_view::npos) return key;
  }
}

// What each category's board writes around the figures.
struct CategoryHeads {
  const char* menuText;
  // StandingsMenu opens a board only if some slot has this field above 0. Categories 1, 2, 3 and 7
  // all test total pins.
  StandingsField testField;  // "Nobody" test
  const char* lastMonthHead;
  // Row 5 column of last month's winner. It has to clear lastMonthHead, which starts at column 9:
  // "Last Month's Winner:" is 20 characters and ends at 28, so the name goes to 30.
  int nameColumn;
  const char* withText;
  // The winner's figure is drawn 6 columns further on, in the gap inside withText. At 51, "With:"
  // fills columns 51 to 55 and the figure starts at 57, before the unit word.
  int withColumn;
  const char* thisMonthHead;
  // Where "Last" goes on row 10, one row above the "Played" heading.
  int lastColumn;
  const char* tableHead;
  // Row 8 column of the current leader's figure. The head starts at column 8 and the "By:" at 48,
  // so the figure must fit between them.
  int leaderValueColumn;
  int valueEndColumn;  // categories 2-8: where the figure ends on a row
};

// Entry 0 is empty so that a category number serves directly as the index.
constexpr std::array<CategoryHeads, 9> kHeads{{
    {},
    {"Total Pins", StandingsField::TotalPins, "Last Month's Winner:", 30, "With:          Pins", 51,
     "This Month's Highest Total:", 27, " Game/Avge ", 36, 72},
    {"High Game", StandingsField::TotalPins, "Last Month's High Game:", 33, "With:          Game", 51,
     "This Month's Highest Game:", 27, " High Game", 35, 46},
    {"Average", StandingsField::TotalPins, "Last Month's High Avg:", 32, "With:       Average", 51,
     "This Month's High Average:", 27, " Average ", 35, 45},
    {"Strike Masters", StandingsField::Strikes, "Last Month's Strike Champ:", 36, "With:       Strikes", 51,
     "This Month's Most Strikes:", 28, " Strikes ", 35, 45},
    {"Spare Masters", StandingsField::Spares, "Last Month's Spare Champ:", 35, "With:     Spares", 54,
     "This Month's Most Spares:", 28, " Spares ", 34, 45},
    {"Gutter Chumps", StandingsField::Gutters, "Last Month's Gutter Champ:", 36, "With:       Gutters", 51,
     "This Month's Most Gutters:", 28, " Gutters ", 35, 45},
    {"Games Played", StandingsField::TotalPins, "Last Month's Most Games:", 34, "With:         Games", 51,
     "This Month's Most Games:", 28, " Games ", 33, 43},
    {"Ball Busters", StandingsField::Balls, "Last Month's Most Balls:", 34, "With:         Balls", 51,
     "This Month's Most Balls:", 28, " Balls ", 33, 45},
}};

// Figures of four or five digits get their comma for total pins and balls.
std::string FigureText(int category, int value) {
  if (category == 1 || category == 8) return WithComma(value);
  return std::to_string(value);
}

bool AnyoneAbove0(StandingsField field) {
  // Places count from 1, so the loop starts at slot 1 and includes the last slot.
  for (int slot = 1; slot <= Standings().Slots(); ++slot)
    if (FieldValue(Standings()[static_cast<size_t>(slot)], field) > 0) return true;
  return false;
}

// A title bar: its pieces, each in its own colour on light grey, along one row.
struct TitlePiece {
  int fore;
  int col;
  const char* text;
};

struct TitleBar {
  int row;
  std::array<TitlePiece, 12> pieces;  // unused ones have no text
};

// Only ten of the twelve pieces are given; the rest are zero-initialised, so their text is null
// and RedrawTitle passes over them. The bar spans columns 31 to 70, and the blanks in its last
// piece wipe the tail of a notice, which also starts at column 31.
constexpr TitleBar kMenuTitle{13,
                              {{{kBlack, 31, " "},
                                {kBrown, 32, "\xC4"},
                                {kBlue, 33, "\xC4"},
                                {kBlue, 34, "\xCD\xCD"},
                                {kLightBlue, 36, "\xCD"},
                                {kBlack, 37, " LaNeRoLLeR ScOReBOaRD "},
                                {kLightBlue, 60, "\xCD"},
                                {kBlue, 61, "\xCD\xCD"},
                                {kBlue, 63, "\xC4"},
                                {kBrown, 64, "\xC4      "}}}};

// Covers columns 22 to 59 without a gap, so redrawing it removes a notice of up to 38 characters
// that began at column 22. A longer board text would leave its end on screen.
constexpr TitleBar kScoreboardTitle{3,
                                    {{{kBlack, 22, "\xC4\xC4"},
                                      {kBrown, 24, "\xC4"},
                                      {kBlue, 25, "\xC4"},
                                      {kBlue, 26, "\xCD\xCD"},
                                      {kLightBlue, 28, "\xCD"},
                                      {kBlue, 29, " LaNeRoLLeR ScOReBOaRD "},
                                      {kLightBlue, 52, "\xCD"},
                                      {kBlue, 53, "\xCD\xCD"},
                                      {kBlue, 55, "\xC4"},
                                      {kBrown, 56, "\xC4"},
                                      {kBlack, 57, "\xC4"},
                                      {kBlack, 58, "\xC4\xC4"}}}};

void RedrawTitle(const TitleBar& bar) {
  for (const TitlePiece& piece : bar.pieces)
    if (piece.text) DoorWriteAt(piece.fore, kGrey, {.row = bar.row, .col = piece.col}, piece.text);
}

}  // namespace

// A notice in the layout of the screen now shown, for two seconds, then the title again.
void ShowStandingsNotice(const std::string& menuText, const std::string& boardText) {
  // Callers pass both texts because the two title bars differ in place and width. Only the one for
  // the current layout is written, and the call blocks for the whole pause.
  if (StandingsBoardShown()) {
    DoorWriteAt(kRed, kGrey, {.row = 3, .col = 22}, boardText);
    DoorDelay(kNoticePauseMs);
    RedrawTitle(kScoreboardTitle);
  } else {
    DoorWriteAt(kRed, kGrey, {.row = 13, .col = 31}, menuText);
    DoorDelay(kNoticePauseMs);
    RedrawTitle(kMenuTitle);
  }
}

namespace {

void ShowNotice(const std::string& menuText, const std::string& boardText) { ShowStandingsNotice(menuText, boardText); }

const char kBowledMenu[] = "      Nobody has bowled yet!          ";
const char kBowledBoard[] = "      Nobody has bowled yet!        ";

void NobodyNotice(int category) {
  switch (category) {
    case 1:
    case 2:
    case 3: {
      // The flag is shared, so its value is kept and put back afterwards; otherwise the next
      // notice of another kind would also go to the menu's row.
      bool shown = StandingsBoardShown();
      StandingsBoardShown() = false;  // these always use the menu's place
      ShowNotice(kBowledMenu, kBowledBoard);
      StandingsBoardShown() = shown;
      return;
    }
    case 4: return ShowNotice("Noboby has slammed all 10 down yet!   ", " Noboby has slammed all 10 down yet! ");
    case 5: return ShowNotice("    Nobody has made a spare yet!      ", "    Nobody has made a spare yet!    ");
    case 6: return ShowNotice("  Nobody has thrown a gutter yet!     ", "  Nobody has thrown a gutter yet!  ");
    default: return ShowNotice(kBowledMenu, kBowledBoard);
  }
}

void PlayersNotice() {
  // The texts grow with the count. With three digits the menu text is 37 characters, still within
  // the 40 columns that the menu title covers when it is redrawn.
  int n = PlayerFileRecordCount();
  std::string count = std::to_string(n);
  if (n == 1)
    ShowNotice("   There is " + count + " player in the game   ", "  There is " + count + " player in the game  ");
  else
    ShowNotice("   There are " + count + " players in the game ", "  There are " + count + " players in the game  ");
}

void WriteRightAligned(int fore, int row, int endColumn, const std::string& text) {
  // endColumn is the last column filled, hence the + 1: a four-character figure ending at 45
  // starts at 45 - 4 + 1 = 42.
  DoorWriteAt(fore, kBlack, {.row = row, .col = endColumn - static_cast<int>(text.size()) + 1}, text);
}

void WritePlaceNumber(int fore, int row, int place) {
  // Single digits start one column further right, so the units line up in column 2. Two digits
  // fill columns 1 and 2, just before the name column, which leaves no room for a third.
  DoorWriteAt(fore, kBlack, {.row = row, .col = place < 10 ? 2 : 1}, std::to_string(place));
}

void WriteBoardRow(int category, int row, int place, const PlayerRecord& p) {
  const CategoryHeads& h = kHeads[static_cast<size_t>(category)];
  WritePlaceNumber(kLightRed, row, place);
  DoorWriteAt(kWhite, kBlack, {.row = row, .col = kNameColumn}, " " + StandingsName(p, Config().AliasAllowed));
  DoorWriteAt(kYellow, kBlack, {.row = row, .col = 25}, p.LastPlayed);
  if (category == 1) {
    // The padding holds the pair together: a high game of 95 becomes "095/" and fills columns 42
    // to 45, so the average can start at 46.
    DoorWriteAt(kLightGreen, kBlack, {.row = row, .col = 42}, ZeroPadded(p.HighGame, 3) + "/");
    DoorWriteAt(kGreen, kBlack, {.row = row, .col = 46}, ZeroPadded(p.Average, 3));
    DoorWriteAt(kMagenta, kBlack, {.row = row, .col = 58}, ZeroPadded(p.Games, 2));
    WriteRightAligned(kWhite, row, 72, WithComma(p.TotalPins));
  } else {
    // The other categories show a single figure, right-aligned so that its last digit is in the
    // same column on each row.
    WriteRightAligned(kMagenta, row, h.valueEndColumn, FigureText(category, FieldValue(p, CategoryField(category))));
  }
}

// Draws an empty place in the columns of WriteBoardRow, so that a short page still shows ten rows.
// The lone "0" sits in the column where a real figure would end, so it needs no alignment.
void WriteFillerRow(int category, int row, int place) {
  const CategoryHeads& h = kHeads[static_cast<size_t>(category)];
  WritePlaceNumber(kDarkGrey, row, place);
  DoorWriteAt(kDarkGrey, kBlack, {.row = row, .col = kNameColumn}, " " + std::string(kDoorTitleText) + "  ");
  DoorWriteAt(kDarkGrey, kBlack, {.row = row, .col = 25}, "00-00-0000");
  if (category == 1) {
    DoorWriteAt(kDarkGrey, kBlack, {.row = row, .col = 42}, "000/000");
    DoorWriteAt(kDarkGrey, kBlack, {.row = row, .col = 58}, "00");
    DoorWriteAt(kDarkGrey, kBlack, {.row = row, .col = 72}, "0");
  } else {
    DoorWriteAt(kDarkGrey, kBlack, {.row = row, .col = h.valueEndColumn}, "0");
  }
}

void WriteBoardHeads(int category) {
  const CategoryHeads& h = kHeads[static_cast<size_t>(category)];
  StandingsField field = CategoryField(category);
  // The sort must come before the leader is taken, because the leader is simply whoever is at
  // place 1 in the table's current order.
  SortStandings(field);
  const PlayerRecord& leader = Standings()[1];
  // Only the leader's total pins get the comma; the other leaders' figures are plain.
  int16_t best = FieldValue(leader, field);
  DoorWriteAt(kYellow, kGrey, {.row = 8, .col = h.leaderValueColumn},
              category == 1 ? WithComma(best) : std::to_string(best));
  DoorWriteAt(kYellow, kGrey, {.row = 8, .col = 52}, StandingsName(leader, Config().AliasAllowed, false));

  MonthWinner last = LastMonthWinner(category);
  DoorWriteAt(kWhite, kGrey, {.row = 5, .col = 9}, h.lastMonthHead);
  DoorWriteAt(kDarkGrey, kGrey, {.row = 5, .col = h.nameColumn}, last.Name);
  DoorWriteAt(kWhite, kGrey, {.row = 5, .col = h.withColumn}, h.withText);
  DoorWriteAt(kDarkGrey, kGrey, {.row = 5, .col = h.withColumn + 6}, last.value);
  DoorWriteAt(kBlack, kGrey, {.row = 8, .col = 8}, h.thisMonthHead);
  DoorWriteAt(kBlack, kGrey, {.row = 8, .col = 48}, "By:");
  DoorWriteAt(kRed, kGrey, {.row = 10, .col = h.lastColumn}, "Last");
  DoorWriteAt(kRed, kGrey, {.row = 11, .col = 10}, " Name ");
  DoorWriteAt(kRed, kGrey, {.row = 11, .col = 26}, " Played ");
  DoorWriteAt(kRed, kGrey, {.row = 11, .col = 40}, h.tableHead);
  // Total pins is the one board with several figures on a row, so it needs these extra headings
  // over the columns that WriteBoardRow fills for category 1.
  if (category == 1) {
    DoorWriteAt(kRed, kGrey, {.row = 10, .col = 43}, "High");
    DoorWriteAt(kRed, kGrey, {.row = 10, .col = 56}, "Games");
    DoorWriteAt(kRed, kGrey, {.row = 10, .col = 69}, "Pin");
    DoorWriteAt(kRed, kGrey, {.row = 11, .col = 55}, " Played ");
    DoorWriteAt(kRed, kGrey, {.row = 11, .col = 67}, " Total ");
  }
}

}  // namespace

void WaitForEnterPrompt() {
  DoorWriteAt(kLightBlue, kBlack, {.row = 23, .col = 26}, "Press ");
  DoorWriteAt(kWhite, kBlack, {.row = 23, .col = 32}, "[");
  DoorWriteAt(kLightBlue, kBlack, {.row = 23, .col = 33}, "Enter");
  DoorWriteAt(kWhite, kBlack, {.row = 23, .col = 38}, "]");
  DoorWriteAt(kLightBlue, kBlack, {.row = 23, .col = 39}, " to Continue:");
  // 13 is the carriage return that Enter sends; other keys are read and ignored.
  while (DoorReadKey() != 13) {
  }
}

// Only draws and reads no keys. When CategoryBoard ends with it, control goes back to the loop in
// StandingsMenu, which answers the keys listed here.
void DrawScoreboardMenu() {
  DoorClearScreen();
  DrawTemplate(TemplateId::ScoreboardFrame);
  static constexpr const char* kLeft[] = {"Total Pins",     "High Game",     "Average",
                                          "Strike Masters", "Spare Masters", "Gutter Chumps"};
  for (int i = 0; i < 6; ++i) {
    // The brackets go first, because the key is then written over the blank between them at column
    // 4.
    DoorWriteAt(kBlack, kGrey, {.row = 5 + i, .col = 3}, "[ ]");
    DoorWriteAt(kYellow, kGrey, {.row = 5 + i, .col = 4}, std::to_string(i + 1));
    DoorWriteAt(kBlue, kGrey, {.row = 5 + i, .col = 7}, kLeft[i]);
  }
  static constexpr const char* kKeys[] = {"7", "8", "9", "X"};
  static constexpr const char* kRight[] = {"Games Played   ", "Ball Busters", "Players In Game", "to EXIT"};
  for (int i = 0; i < 4; ++i) {
    DoorWriteAt(kBlack, kGrey, {.row = 5 + i, .col = 23}, "[ ]");
    DoorWriteAt(kYellow, kGrey, {.row = 5 + i, .col = 24}, kKeys[i]);
    DoorWriteAt(i == 3 ? kBlack : kBlue, kGrey, {.row = 5 + i, .col = 27}, kRight[i]);
  }
  // The league keys take rows 9 and 10, directly under the four entries on rows 5 to 8, so another
  // entry in that list would collide with them.
  if (LeagueOffered()) {
    static constexpr const char* kLeagueKeys[] = {"L", "B"};
    static constexpr const char* kLeagueText[] = {"League Board", "League's Boards"};
    for (int i = 0; i < 2; ++i) {
      DoorWriteAt(kBlack, kGrey, {.row = 9 + i, .col = 23}, "[ ]");
      DoorWriteAt(kYellow, kGrey, {.row = 9 + i, .col = 24}, kLeagueKeys[i]);
      DoorWriteAt(kBlue, kGrey, {.row = 9 + i, .col = 27}, kLeagueText[i]);
    }
  }
}


std::string ZeroPadded(int value, size_t width) {
  std::string s = std::to_string(value);
  // Pads but never cuts: 7 with width 3 gives "007", while 1234 with width 3 stays "1234" and
  // takes one column more than planned.
  return s.size() < width ? std::string(width - s.size(), '0') + s : s;
}


void ShowStatistics() {
  DrawTemplate(TemplateId::StatisticsFrame);
  const PlayerRecord& r = CurrentPlayer();
  const struct {
    const char* label;
    int16_t value;
  } rows[] = {{"Total Pins", r.TotalPins}, {"Highest Game", r.HighGame},
              {"Average", r.Average},      {"Strikes", r.Strikes},
              {"Spares", r.Spares},        {"Gutters", r.Gutters},
              {"Balls Thrown", r.Balls},   {"Games", r.Games}};
  // The order of the list is the order on screen: Total Pins lands on row 14 and Games, the eighth
  // entry, on row 21.
  int row = 14;
  for (const auto& line : rows) {
    DoorWriteAt(kBlue, kGrey, {.row = row, .col = 29}, line.label);
    DoorWriteAt(Config().Colour4, kGrey, {.row = row, .col = 44}, std::to_string(line.value));
    ++row;
  }
  // Returns with the frame still on screen, so restoring the earlier picture is left to the
  // caller.
  WaitForKeyOf("X");
}

void SeeHighScores(HighScoresLayout layout) {
  if (layout == HighScoresLayout::PlayAnother) {
    DoorWriteAt(kWhite, kGrey, {.row = 8, .col = 50}, "         ");
    DoorWriteAt(kWhite, kGrey, {.row = 8, .col = 50}, "    See High Scores         ");
    DoorWriteAt(kWhite, kGrey, {.row = 9, .col = 50}, "        [y/n]               ");
    DoorWriteAt(kWhite, kGrey, {.row = 10, .col = 50}, "                         ");
  } else {
    DoorWriteAt(kBlack, kGrey, {.row = 14, .col = 58}, "                   ");
    DoorWriteAt(kWhite, kGrey, {.row = 15, .col = 58},
                "\xDA\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4");
    DoorWriteAt(kBlack, kGrey, {.row = 15, .col = 76}, "\xBF");
    DoorWriteAt(kBlack, kGrey, {.row = 16, .col = 60}, "                ");
    DoorWriteAt(kBlack, kGrey, {.row = 17, .col = 60}, "See High Scores ");
    DoorWriteAt(kYellow, kGrey, {.row = 18, .col = 60}, "     [y/n]      ");
    DoorWriteAt(kBlack, kGrey, {.row = 19, .col = 60}, "                ");
  }
  char key = WaitForKeyOf("YN");
  // The save happens for Y and N alike, and before the standings menu loads its table.
  SavePlayer();
  if (key == 'Y') StandingsMenu();
  if (layout == HighScoresLayout::MakeUp) WriteBulletins();  // those that are configured
  ShowClosingScreen();
  // The header declares this function [[noreturn]], so the run has to end in this call; coming
  // back from it and reaching the closing brace would be undefined behaviour.
  DoorExit(0);
}

namespace {

void DrawStandingsMenu() {
  DrawTemplate(TemplateId::StandingsMenu);
  DoorWriteAt(kYellow, kGrey, {.row = 14, .col = 27}, "1");
  DoorWriteAt(kBlue, kGrey, {.row = 14, .col = 30}, kHeads[1].menuText);
  DoorWriteAt(kYellow, kGrey, {.row = 14, .col = 49}, "9");
  DoorWriteAt(kBlue, kGrey, {.row = 14, .col = 52}, "Players in Game");
  // Category c goes to row 13 + c, so 2 is on row 15 and 8 on row 21. Category 1 is written
  // separately above, as its row also holds entry 9.
  for (int c = 2; c <= 8; ++c) {
    DoorWriteAt(kYellow, kGrey, {.row = 13 + c, .col = 27}, std::to_string(c));
    DoorWriteAt(kBlue, kGrey, {.row = 13 + c, .col = 30}, kHeads[static_cast<size_t>(c)].menuText);
    // Blanks columns 48 to 50 on rows 15 to 20. This has to come before the L, B and R entries are
    // written, since they put their brackets back on rows 15 to 17.
    if (c <= 7) DoorWriteAt(kBlack, kGrey, {.row = 13 + c, .col = 48}, "   ");
  }
  const bool league = LeagueOffered();
  if (league) {
    DoorWriteAt(kBlack, kGrey, {.row = 15, .col = 48}, "[ ]");
    DoorWriteAt(kYellow, kGrey, {.row = 15, .col = 49}, "L");
    DoorWriteAt(kBlue, kGrey, {.row = 15, .col = 52}, "League Board");
    DoorWriteAt(kBlack, kGrey, {.row = 16, .col = 48}, "[ ]");
    DoorWriteAt(kYellow, kGrey, {.row = 16, .col = 49}, "B");
    DoorWriteAt(kBlue, kGrey, {.row = 16, .col = 52}, "League's Boards");
  }
  DoorWriteAt(kBlack, kGrey, {.row = 17, .col = 48}, "[ ]");
  DoorWriteAt(kYellow, kGrey, {.row = 17, .col = 49}, "R");
  DoorWriteAt(kBlue, kGrey, {.row = 17, .col = 52}, "Replays");
}

}  // namespace

void StandingsMenu() {
  DrawStandingsMenu();
  // The condition that shows the league entries also decides whether L and B are accepted, so the
  // league calls below are reached only if they were set when the menu opened.
  const bool league = LeagueOffered();
  for (;;) {
    // Runs on each turn, before the wait, so the "Nobody" test works on the table as it was before
    // the key was pressed. CategoryBoard loads it again for its own use.
    LoadStandingsTable();
    char key = WaitForKeyOf(league ? "123456789XRLB" : "123456789XR");
    if (key == 'X') return;
    if (key == 'R') {
      ReplaysMenu();
      // The replays menu has used the screen, so the whole picture is built again. The colour is
      // set before clearing so that the cleared screen gets a black background.
      DoorSetColor(kGrey, kBlack);
      DoorClearScreen();
      DrawStandingsMenu();
      continue;
    }
    if (key == 'L') {
      LeagueCalls().board();
      continue;
    }
    if (key == 'B') {
      LeagueCalls().boardsList();
      continue;
    }
    if (key == '9') {
      PlayersNotice();
      continue;
    }
    // The branches above have taken X, R, L, B and 9, which leaves '1' to '8': the result is 1 to
    // 8 and a valid index into kHeads.
    int category = key - '0';
    if (AnyoneAbove0(kHeads[static_cast<size_t>(category)].testField))
      CategoryBoard(category);
    else
      NobodyNotice(category);
  }
}

void CategoryBoard(int category) {
  // Any other number returns before the flag or the screen is touched.
  if (category < 1 || category > 8) return;
  StandingsField field = CategoryField(category);
  // Stays set after the return, since the board ends on the scoreboard menu and later notices must
  // cover that screen's title row.
  StandingsBoardShown() = true;
  DrawTemplate(TemplateId::HighScoreFrame);
  LoadStandingsTable();
  WriteBoardHeads(category);

  LoadStandingsTable();
  // The table has just been loaded afresh, so it is sorted again: the rows below take their place
  // numbers straight from its order.
  SortStandings(field);
  for (int page = 0; page < kMaxPages; ++page) {
    int first = page * kPagePlaces + 1;
    int row = 12;
    for (int place = first; place < first + kPagePlaces; ++place) {
      const PlayerRecord& p = Standings()[static_cast<size_t>(place)];
      // Zero entries use up no screen row, and the filler loop below completes the page instead.
      if (FieldValue(p, field) == 0) continue;
      WriteBoardRow(category, row++, place, p);
    }
    // The first filler place follows from the rows already used. With three players on page one,
    // row is 15, so fillers start at place 1 + 3 = 4 and places 4 to 10 fill rows 15 to 21.
    for (int place = first + (row - 12); place < first + kPagePlaces; ++place) WriteFillerRow(category, row++, place);
    WaitForEnterPrompt();
    int next = first + kPagePlaces;
    // Looks one place ahead to see whether another page has anything to show; after page one that
    // is place 11. The page limit is tested first, so place 51 is never read.
    if (page + 1 >= kMaxPages || FieldValue(Standings()[static_cast<size_t>(next)], field) <= 0) break;
    DoorSetColor(kGrey, kBlack);
    // Only the rows from 12 down are cleared, which includes the Enter prompt on row 23. The heads
    // above stay, as they are drawn once for all pages.
    for (int r = 12; r <= 24; ++r) {
      DoorGotoXY({.row = r, .col = 1});
      DoorClearEol();
    }
  }
  DrawScoreboardMenu();
}

void ShowClosingScreen() {
  DrawTemplate(TemplateId::ClosingFrame);
  const DoorConfig& c = Config();
  std::string joined = c.SysopFirst + " - " + c.BbsName;
  // A joined text of 37 characters or more drops the board's name and shows the sysop's alone.
  const std::string& shown = joined.size() <= 36 ? joined : c.SysopFirst;
  // Half the length is taken off column 40 to centre the text: 36 characters start at 40 - 18 = 22
  // and end at 57.
  DoorWriteAt(kWhite, kGrey, {.row = 6, .col = 40 - static_cast<int>(shown.size() / 2)}, shown);
  DoorDelay(2500);
  // The ANSI colour reset to white on black comes before the clear, so that the screen is not
  // wiped in the last text's grey background.
  DoorWrite("\x1B[0;37;40m\x1B[2J");
  DoorDelay(500);
}

}  // namespace lnr
