// The instruction pages shown from the main menu before the practice throws.
#include <string>

#include "door/door_config.h"
#include "door/door_io.h"
#include "game/game_keys.h"
#include "game/throw_control.h"

namespace lnr {

namespace {

// Appends piece n times, so a zero or negative n gives an empty string.
std::string Repeated(const char* piece, int n) {
  std::string out;
  for (int i = 0; i < n; ++i) out += piece;
  return out;
}

// One instruction line: text from column 26 padded to the panel's 52 columns, or a heading
// written as it is at its own column.
struct InstructionLine {
  int row;
  int fore;
  const char* text;
  int col = 26;  // headings name their own column and are not padded
};

// The panel runs from column 26 to column 77. A text of exactly 52 characters, such as row 14 of
// page 4, fills it and gets no padding.
constexpr int kPanelCol = 26;
constexpr int kPanelWidth = 52;

// The panel is not cleared between pages: the padding does the wiping. An empty text becomes 52
// spaces and blanks its row, and a short one blanks the rest of its row. A text over 52 characters
// is not cut and would run past the panel. The length counts bytes, which suits the one-byte CP437
// characters used here; a UTF-8 character would count as several and leave the row short.
void WriteInstruction(const InstructionLine& line) {
  std::string text = line.text;
  // A heading stays unpadded so that what row 12 shows beside it remains: page 4's heading stands
  // in the middle of the rule drawn before page 3.
  if (line.col == kPanelCol && text.size() < kPanelWidth) text.resize(kPanelWidth, ' ');
  DoorWriteAt(line.fore, 7, {.row = line.row, .col = line.col}, text);
}

// Draws the line on row 12 across the whole panel, over the heading of an earlier page. Pages
// without a heading start at row 13 and leave row 12 alone, so without this page 2's heading would
// still stand above page 3.
void WriteRule() { DoorWriteAt(15, 7, {.row = 12, .col = kPanelCol}, Repeated("\xC4", kPanelWidth)); }

// Holds the page until WaitForEnter returns. The prompt is not wiped afterwards; the next one is
// written over it at the same column.
void PressEnter(int fore, const char* prompt) {
  DoorWriteAt(fore, 7, {.row = 22, .col = 45}, prompt);
  WaitForEnter();
}

// Foreground colours in the PC's 16-colour numbering; WriteInstruction puts them on background 7.
constexpr int kBlack = 0, kBlue = 1, kRed = 4, kYellow = 14, kWhite = 15;

// Each of the eight pages has an entry for every row from 13 to 21, empty ones included. Leave a
// row out and the line of the page before stays on screen there.
const InstructionLine kPage1[] = {
    {13, kYellow, "             Welcome to LaNeRoLLeR"},
    {14, kBlack, "The game is designed to"},
    {15, kBlack, "simulate, as closely as possible, the fun and true"},
    {16, kBlack, "pin action of being at the bowling alley."},
    {17, kBlack, ""},
    {18, kBlack, "First,  Turn your NUMLOCK ON!  This enables you to"},
    {19, kBlack, "control ball placement before each roll with the"},
    {20, kBlack, "numeric keypad arrow keys."},
    {21, kBlack, ""},
};
// A hex escape takes in every hex digit that follows it, so a digit or a letter A to F may not
// come straight after \xC4 in these texts. Here a space or a > ends it.
const InstructionLine kPage2[] = {
    {12, kBlue, " HOW TO ROLL THE BALL ", 39},
    {13, kBlack, ""},
    {14, kYellow, "           TURN YOUR NUMLOCK KEY ON!"},
    {15, kBlack, "Use the 4 and the 6 to move the ball left or right"},
    {16, kBlack, "                   <\xC4\xC4   O   \xC4\xC4>"},
    {17, kBlack, "from where you are positioned before you throw the"},
    {18, kBlack, "ball.  There are ^ ^ ^ ^ ^ arrows to assist you with"},
    {19, kBlack, "lining up your throw prior to releasing it and for"},
    {20, kBlack, "maintaining consistency in your shots.  This is the"},
    {21, kBlack, "same as if you were in a real bowling alley."},
};
const InstructionLine kPage3[] = {
    {13, kBlue, "If the straight ball option is enabled, you can"},
    {14, kBlack, "disregard the instructions regarding the curve."},
    {15, kBlack, ""},
    {16, kBlack, "The Spacebar is used to start the power bar in"},
    {17, kBlack, "motion and to stop it in the desired spot and roll"},
    {18, kBlack, "the ball down the lane."},
    {19, kBlack, ""},
    {20, kYellow, "SPACEBAR once to start power bar movement."},
    {21, kYellow, "SPACEBAR again to stop the power bar and roll ball!"},
};
const InstructionLine kPage4[] = {
    {12, kBlue, " HOW TO USE THE POWER BAR ", 39},
    {13, kBlack, ""},
    {14, kBlack, "The Power bar controls how much curve is on the ball"},
    {15, kBlack, "and whether or not the ball curves to the left or to"},
    {16, kBlack, "the right."},
    {17, kBlack, ""},
    {18, kYellow, "SPACEBAR once starts the power bar"},
    {19, kBlack, "SPACEBAR again will stop the power bar and the ball"},
    {20, kBlack, "will react accordingly.  See next screen..."},
    {21, kBlack, ""},
};
// Three small bars: filled to the middle, past it, and well short of it.
const InstructionLine kPage5[] = {
    {12, kBlue, "POWER BAR VERSUS BALL MOVEMENT", 35},
    {13, kBlack, "          \xDA\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC5\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xBF"},
    {14, kBlack, "          \xB3\xB1\xB1\xB1\xB1\xB1\xB1\xB1\xB1\xB1\xB1        \xB3 Straight throw"},
    {15, kBlack, "          \xC0\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC5\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xD9"},
    {16, kBlack, "          \xDA\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC5\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xBF"},
    {17, kBlack, "          \xB3\xB1\xB1\xB1\xB1\xB1\xB1\xB1\xB1\xB1\xB1\xB1\xB1\xB1\xB1\xB1   \xB3 Hook right"},
    {18, kBlack, "          \xC0\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC5\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xD9"},
    {19, kBlack, "          \xDA\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC5\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xBF"},
    {20, kBlack, "          \xB3\xB1\xB1\xB1\xB1              \xB3 Hook left"},
    {21, kBlack, "          \xC0\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC5\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xD9"},
};
// The keys named here are handled elsewhere, [C] by the in-game keys and [I] by MainMenu, so a key
// changed there must be changed in this text too.
const InstructionLine kPage6[] = {
    {13, kBlack, "The game comes with silly comments depending upon"},
    {14, kBlack, "the result of each ball roll you make."},
    {15, kBlack, ""},
    {16, kBlack, "They may be turned off by pressing [C]"},
    {17, kBlack, "to disable after the game is started."},
    {18, kYellow, "We hope that you now know how to play. If not,"},
    {19, kBlack, "press [I] again to review these instructions."},
    {20, kBlack, ""},
    {21, kBlack, ""},
};
// Rows 18 to 21 are blank on purpose: kWatching fills 18 to 20 and kReplays fills 21, so this page
// has to be written before both.
const InstructionLine kPage7[] = {
    {13, kBlack, "Now try to roll a few balls and PRACTICE what you"},
    {14, kBlack, "have just learned."},
    {15, kBlack, ""},
    {16, kBlack, "Also check out the [H]elp inside the game."},
    {17, kBlack, ""},
    {18, kBlack, ""},
    {19, kBlack, ""},
    {20, kBlack, ""},
    {21, kBlack, ""},
};
// Below page 7: the other callers on the lanes (where the board lets them watch) and the
// month's best games bowled again.
const InstructionLine kWatching[] = {
    {18, kBlue, "Others bowling now?  [W] on the main menu watches"},
    {19, kBlack, "their game as it is bowled, [C] cheers them on.  If"},
    {20, kBlack, "you are watched, [W] at the lane sends them away."},
};
// Kept apart from kWatching because it is shown whether or not watching is on. With watching off,
// rows 18 to 20 stay blank above it.
const InstructionLine kReplays[] = {
    {21, kBlack, "[R] Replays on High Scores: the best games again."},
};

// The 4 is the number of throws left. It stands at column 51 (26 plus 25 spaces), the cell where
// PracticeThrows writes 5 - n before each ball, counting 4, 3, 2, 1.
const InstructionLine kPage8[] = {
    {13, kBlack, ""},
    {14, kBlack, ""},
    {15, kBlack, ""},
    {16, kBlack, ""},
    {17, kRed, "                 \"Practice Throws\""},
    {18, kWhite, "                         4"},
    {19, kBlack, ""},
    {20, kBlack, ""},
    {21, kBlack, ""},
};

// The length N is deduced from the array, so rows can be added to a page without a count to keep.
// It takes a real array only, not a pointer to its first line.
template <size_t N>
void WritePage(const InstructionLine (&page)[N]) {
  for (const InstructionLine& line : page) WriteInstruction(line);
}


}  // namespace

// Writes the pages over one another on the main screen, waiting for Enter after each of the first
// seven. Page 8 has no wait: the function returns with it showing, and MainMenu goes straight on
// to PracticeThrows, which uses it as its background.
void ShowInstructions() {
  // Blanks columns 48 to 76 of the rows that hold the menu header; MainMenu draws the menu box
  // again after the practice throws.
  for (int row = 8; row <= 10; ++row) DoorWriteAt(15, 7, {.row = row, .col = 48}, std::string(29, ' '));
  WritePage(kPage1);
  PressEnter(kBlue, " Press [Enter] ");
  WritePage(kPage2);
  PressEnter(kBlue, " Press [Enter] ");
  WriteRule();
  WritePage(kPage3);
  PressEnter(kBlue, " Press [Enter] ");
  WritePage(kPage4);
  PressEnter(kBlue, " Press [Enter] ");
  WriteRule();
  WritePage(kPage5);
  // This prompt is 16 characters, one more than the others. Its last cell, column 60, is a space,
  // so the shorter prompt that follows leaves nothing visible behind.
  PressEnter(kBlack, "  Press [Enter] ");
  WriteRule();
  WritePage(kPage6);
  PressEnter(kBlue, " Press [Enter] ");
  WritePage(kPage7);
  if (Config().watchingOn) WritePage(kWatching);
  WritePage(kReplays);
  PressEnter(kBlue, " Press [Enter] ");
  WritePage(kPage8);
  // Eighteen line characters cover columns 45 to 62 and so wipe the prompt, which reaches column
  // 60 at most.
  DoorWriteAt(kBlack, 7, {.row = 22, .col = 45}, Repeated("\xC4", 18));
}

}  // namespace lnr
