/*
 * Composes the set-up screens as ANSI escape sequences and DOS box-drawing characters, and plays
 * them onto the toolkit's console. Each build function lays text at fixed cells through
 * AnsiImageBuilder, which collects pieces and remembers the colour in force; Lines() then packs
 * the pieces into strings. A screen is built when first asked for and kept for the rest of the
 * run. Order matters throughout: later text covers earlier text in the same cells, and a colour
 * carries on into the following pieces until it is changed.
 */
#include "lnrcfg/panel_images.h"

#include "door/local/dos_colour.h"
#include "lnrcfg/toolkit.h"

#include <iterator>

namespace lnr {

namespace {

// A negative count gives an empty string; cast straight to size_t it would become an enormous
// length.
std::string Repeat(int n, char c) { return std::string(static_cast<size_t>(n > 0 ? n : 0), c); }

constexpr char kLight = static_cast<char>(176);   // light shade
constexpr char kMedium = static_cast<char>(177);  // medium shade
constexpr char kDark = static_cast<char>(178);    // dark shade
constexpr char kBlock = static_cast<char>(219);   // full block
// DOS colour numbers, in which blue is 1 and red is 4, the reverse of the ANSI order; 8 to 15 are
// the bright half.
constexpr int kWhite = 15, kGrey = 7, kDarkGrey = 8, kBlack = 0, kBlue = 1, kRed = 4, kYellow = 14;

// The raised outer box that every image shares: (11,3)-(69,19), light grey inside, top and
// left edges bright white, bottom and right edges dark grey.
void OuterBox(AnsiImageBuilder& b) {
  // Two corners and 57 line characters fill columns 11 to 69. The colour changes before the right
  // corner, so that corner belongs to the dark edge.
  b.TextAt(11, 3, kWhite, kGrey, "\xDA" + std::string(57, '\xC4')).Colour(kDarkGrey, kGrey).Text("\xBF");
  for (int row = 4; row <= 18; ++row)
    b.TextAt(11, row, kWhite, kGrey, "\xB3" + Repeat(57, ' ')).Colour(kDarkGrey, kGrey).Text("\xB3");
  b.TextAt(11, 19, kWhite, kGrey, "\xC0").Colour(kDarkGrey, kGrey).Text(std::string(57, '\xC4') + "\xD9");
}

// A sunken inner box: top and left dark grey, bottom and right bright white.
void InnerBox(AnsiImageBuilder& b, int x1, int y1, int x2, int y2) {
  // Columns between the two edges: 53 for a box from 13 to 67. x2 must be greater than x1, since a
  // negative count would turn into a huge length in the casts.
  int inside = x2 - x1 - 1;
  b.TextAt(x1, y1, kDarkGrey, kGrey, "\xDA" + std::string(static_cast<size_t>(inside), '\xC4'))
      .Colour(kWhite, kGrey)
      .Text("\xBF");
  // Only the two edges are written and the inside is left as it was, so the outer box must be
  // drawn first to supply the grey ground.
  for (int row = y1 + 1; row < y2; ++row) {
    b.TextAt(x1, row, kDarkGrey, kGrey, "\xB3");
    b.TextAt(x2, row, kWhite, kGrey, "\xB3");
  }
  b.TextAt(x1, y2, kDarkGrey, kGrey, "\xC0")
      .Colour(kWhite, kGrey)
      .Text(std::string(static_cast<size_t>(inside), '\xC4') + "\xD9");
}

// Counts both end columns: 12 to 68 is 57 cells, so a title of 27 characters starts at 12 + 30 / 2
// = 27. An odd cell left over goes to the right.
int CentreIn(int x1, int x2, const std::string& text) { return x1 + (x2 - x1 + 1 - static_cast<int>(text.size())) / 2; }

// The product name in large letters, three rows of box-drawing characters per letter.
struct BigLetter {
  char letter;
  // Each string must be three characters wide, as the title joins them with single blanks and the
  // rows of a letter line up only by equal widths.
  const char* rows[3];
};
constexpr BigLetter kBigLetters[] = {
    {'L', {"\xB3  ", "\xB3  ", "\xC0\xC4\xC4"}},
    {'a', {"\xC4\xC4\xBF", "\xDA\xC4\xB4", "\xC0\xC4\xD9"}},
    {'N', {"\xDA\xBF\xB3", "\xB3\xB3\xB3", "\xB3\xC0\xD9"}},
    {'e', {"\xDA\xC4\xBF", "\xC3\xC4\xD9", "\xC0\xC4\xC4"}},
    {'R', {"\xDA\xC4\xBF", "\xC3\xC2\xD9", "\xB3\xC0\xC4"}},
    {'o', {"   ", "\xDA\xC4\xBF", "\xC0\xC4\xD9"}},
};

// The match is case-sensitive, and row must be 0 to 2. A letter not in the table becomes three
// blanks, which keeps the letters after it in their columns.
const char* BigRow(char letter, int row) {
  for (const BigLetter& b : kBigLetters)
    if (b.letter == letter) return b.rows[row];
  return "   ";
}

// Painted from back to front: the shaded ground over all 25 rows, the outer box, the inner box,
// the name box with its shadow, and the large letters last. Moving a step earlier would let a
// later one cover it.
PanelImage BuildTitle() {
  AnsiImageBuilder b;
  for (int row = 1; row <= 25; ++row) b.TextAt(1, row, kWhite, kBlack, Repeat(80, kLight));
  OuterBox(b);
  std::string title = "\xC4\xCD\xCD LaNeRoLLeR Game Setup Utility \xCD\xCD\xC4";
  b.TextAt(CentreIn(12, 68, title), 4, kBlue, kGrey, title);
  InnerBox(b, 13, 5, 67, 15);
  b.TextAt(34, 6, kBlack, kGrey, " Software Presents:");
  // The double-line name box, columns 16-62, rows 7-13, with its shadow.
  b.TextAt(16, 7, kWhite, kBlue, "\xC9" + std::string(45, '\xCD') + "\xBB");
  for (int row = 8; row <= 12; ++row) {
    b.TextAt(16, row, kWhite, kBlue, "\xBA" + Repeat(45, ' ') + "\xBA");
    b.TextAt(63, row, kDarkGrey, kBlack, std::string(1, kBlock));
  }
  b.TextAt(16, 13, kWhite, kBlue, "\xC8" + std::string(45, '\xCD') + "\xBC");
  b.TextAt(63, 13, kDarkGrey, kBlack, std::string(1, kBlock));
  // The shadow lies one cell right of and below the name box: column 63 on rows 8 to 13, and here
  // 47 blocks from column 17 to 63. Row 14 is the last free row above the inner box's bottom edge.
  b.TextAt(17, 14, kDarkGrey, kBlack, Repeat(47, kBlock));
  const std::string name = "LaNeRoLLeR";
  // Ten letters of three columns with nine blanks between them make 39 columns, which from column
  // 20 leaves three free cells on either side within the 45 inside the name box.
  for (int row = 0; row < 3; ++row) {
    std::string line;
    for (size_t i = 0; i < name.size(); ++i) {
      if (i) line += ' ';
      line += BigRow(name[i], row);
    }
    b.TextAt(20, 9 + row, kWhite, kBlue, line);
  }
  return b.Lines();
}

// Unlike the title, this screen writes no full-screen ground, so whatever stands outside the outer
// box stays. The labels start at different columns so that all three shaded entry areas begin at
// column 31: 14 + 17 for the first name, 21 + 10 for the other two.
PanelImage BuildSysopInfo() {
  AnsiImageBuilder b;
  OuterBox(b);
  b.TextAt(23, 4, kBlue, kGrey, "\xC4\xC4").Colour(9, kGrey).Text("\xCD\xCD ");
  b.Colour(kRed, kGrey).Text("SysOp and BBS Information");
  b.Colour(9, kGrey).Text(" \xCD\xCD").Colour(kBlue, kGrey).Text("\xC4\xC4");
  InnerBox(b, 13, 5, 67, 17);
  b.TextAt(14, 6, kBlack, kGrey, "Sysop Firstname: ").Text(Repeat(20, kDark));
  b.TextAt(21, 8, kBlack, kGrey, "Lastname: ").Text(Repeat(20, kDark));
  b.TextAt(17, 10, kBlack, kGrey, "Fill in ALL information for proper installation.");
  b.TextAt(21, 12, kBlack, kGrey, "BBS Name: ").Text(Repeat(27, kDark));
  return b.Lines();
}

struct DropFileLine {
  const char* keyword;
  const char* file;
  const char* description;
};
// The order is the numbering on the screen: DOORSYS shows as 1 and DOOR32 as 13, and an entry put
// in the middle renumbers those after it. Thirteen entries fill rows 6 to 18, so one more would
// land on the box's bottom edge.
constexpr DropFileLine kDropFileLines[] = {
    {"DOORSYS", "DOOR.SYS", "for Wildcat v4.xx GAP"},
    {"QUICK", "DORINFO1.DEF", "for QuickBBS systems"},
    {"RBBS", "DORINFO1.DEF", "for RBBSv16 systems"},
    {"DORINFO1", "DORINFO1.DEF", "for RemoteAccess,Force"},
    {"WWIV", "CHAIN.TXT", "used by WWIV systems"},
    {"PCB12", "PCBOARD.SYS", "for PCBoard v12.0"},
    {"PCB14", "PCBOARD.SYS", "for PCBoard v14.0"},
    {"PCB15", "PCBOARD.SYS", "for PCBoard v15.0"},
    {"PHOENIX", "INFO.BBS", "for Phoenix systems"},
    {"SPITFIRE", "SFDOORS.DAT", "for Spitfire systems"},
    {"2AM", "JUMPER.DAT", "for 2AM systems"},
    {"TRIBBS", "TRIBBS.BBS", "for TriBBS systems"},
    {"DOOR32", "DOOR32.SYS", "for today's Linux BBSes"},
};

PanelImage BuildDropFile() {
  AnsiImageBuilder b;
  OuterBox(b);
  std::string title = " Select the number for the Dropfile you use. ";
  b.TextAt(CentreIn(11, 69, title), 3, kRed, kGrey, title);
  b.TextAt(14, 5, kBlack, kGrey, Repeat(2, kLight)).At(19, 5).Text("Enter Choice");
  for (int i = 0; i < static_cast<int>(std::size(kDropFileLines)); ++i) {
    const DropFileLine& d = kDropFileLines[i];
    std::string number = std::to_string(i + 1);
    if (number.size() < 2) number = " " + number;
    int row = 6 + i;
    b.TextAt(14, row, kRed, kGrey, number).At(19, row).Text(d.keyword);
    b.TextAt(30, row, kBlack, kGrey, "-");
    // File name and description share the space from column 33. The longest pair, the RemoteAccess
    // one, takes 35 characters and ends at column 67, one cell short of the last free column;
    // nothing here cuts a longer one.
    b.TextAt(33, row, kBlue, kGrey, d.file).Colour(kBlack, kGrey).Text(std::string(" ") + d.description);
  }
  // The thirteenth type takes row 18, so the note moves up to the empty row under the title.
  b.TextAt(13, 4, kBlack, kGrey, "Note: DOOR.SYS works with nearly all BBS's");
  // Follows directly on the note, which ends at column 54, and reaches column 67.
  b.Colour(kRed, kGrey).Text("\xAFRecommended\xAE");
  return b.Lines();
}

PanelImage BuildColour() {
  AnsiImageBuilder b;
  OuterBox(b);
  std::string title = "Select Default Game Colors.";
  b.TextAt(CentreIn(12, 68, title), 4, kRed, kGrey, title);
  for (int colour = 1; colour <= 15; ++colour) {
    // Fills three columns of five, top to bottom: colour 8 has (8 - 1) / 5 = 1 and (8 - 1) % 5 =
    // 2, which puts it at column 24, row 8.
    int column = 14 + (colour - 1) / 5 * 10;
    int row = 6 + (colour - 1) % 5;
    std::string number = colour < 10 ? " " + std::to_string(colour) : std::to_string(colour);
    b.TextAt(column, row, kBlack, kGrey, number + " ");
    // Colour 7 is the grey of the box itself, so a swatch of it could not be seen.
    if (colour == 7)
      b.Text("n/a");
    else
      b.Colour(colour, kGrey).Text(Repeat(4, kBlock));
  }
  // A sample frame of the scorecard.
  b.TextAt(45, 6, kBlue, kGrey, "Frame Scores");
  b.TextAt(45, 7, kBlack, kGrey, "\xDA\xC4\xC4\xC4\xC2\xC4\xC4\xC4\xC2\xC4\xC4\xC4\xBF");
  b.TextAt(45, 8, kBlack, kGrey, "\xB3").Colour(11, kGrey).Text(" 9 ");
  b.Colour(kBlack, kGrey).Text("\xB3").Colour(11, kGrey).Text(" / ");
  b.Colour(kBlack, kGrey).Text("\xB3").Colour(11, kGrey).Text(" X ");
  b.Colour(kBlack, kGrey).Text("\xB3 ").Colour(kBlue, kGrey).Text("\x11 Color 1");
  // The score runs across the whole box: these eleven characters take the place of three cells of
  // three and the two dividers between them.
  b.TextAt(45, 9, kBlack, kGrey, "\xB3").Colour(kWhite, kGrey).Text("    105    ");
  b.Colour(kBlack, kGrey).Text("\xB3 ").Colour(kBlue, kGrey).Text("\x11 Color 2");
  b.TextAt(45, 10, kBlack, kGrey, "\xC0" + std::string(11, '\xC4') + "\xD9");

  b.TextAt(14, 12, kRed, kGrey, "Select Colors or");
  b.TextAt(14, 13, kRed, kGrey, "press ENTER to skip");
  b.TextAt(36, 13, kBlue, kGrey, "Color 3 with Player Data");
  // Text for the screen only, padded to two characters so that the brackets line up. The shaded
  // entry cells begin at column 28 on all four rows.
  const char* defaults[4] = {"11", "15", " 0", " 4"};
  for (int k = 0; k < 4; ++k) {
    int row = 14 + k;
    b.TextAt(14, row, kBlack, kGrey, "Color " + std::to_string(k + 1) + " [" + defaults[k] + "] [");
    b.Colour(kBlack, kGrey).Text(Repeat(2, k % 2 == 0 ? kLight : kMedium)).Text("]");
  }
  b.TextAt(36, 14, kBlue, kGrey, "displayed while in");
  b.TextAt(36, 15, kBlue, kGrey, "game play.");
  b.TextAt(36, 16, kBlue, kGrey, "Color 4 with Player Data in the");
  b.TextAt(36, 17, kBlue, kGrey, "View Stats Screen.");
  b.TextAt(20, 18, kRed, kGrey, "Default");
  return b.Lines();
}

PanelImage BuildFossil() {
  AnsiImageBuilder b;
  OuterBox(b);
  b.TextAt(14, 4, kRed, kGrey, "IF YOU DO NOT LOCK YOUR PORT PRESS ENTER NOW to skip.");
  b.TextAt(15, 5, kBlue, kGrey, "Select the FOSSIL setting below. USE ONLY ONE TYPE.");
  InnerBox(b, 12, 6, 67, 16);
  b.TextAt(14, 7, kYellow, kGrey, "[1] FOSSIL  ").Colour(kBlack, kGrey).Text("This selection initializes the COMport");
  b.TextAt(14, 8, kBlack, kGrey, "    and resets the speed to either the LOCKED speed");
  b.TextAt(14, 9, kBlack, kGrey, "    (if locked) or the baud rate. Recommended");
  b.TextAt(14, 10, kYellow, kGrey, "[2] XFOSSIL ").Colour(kBlack, kGrey).Text("This method supports all speeds that");
  b.TextAt(14, 11, kBlack, kGrey, "    your fossil supports but does NOT initialize the");
  b.TextAt(14, 12, kBlack, kGrey, "    the fossil.");
  b.TextAt(14, 13, kBlack, kGrey, "NOTE: If neither option digi, fossil, xfossil are");
  b.TextAt(14, 14, kBlack, kGrey, "selected. The game will use it's internal");
  b.TextAt(14, 15, kBlack, kGrey, "comport handlers.");
  // The shaded answer cell falls at column 38 (14 + 24), and the Linux note beside it starts at
  // column 43, clear of the closing bracket.
  b.TextAt(14, 17, kYellow, kGrey, "Select Fossil Setting: [" + std::string(1, kMedium) + "]");
  b.TextAt(14, 18, kYellow, kGrey, "Press ENTER to skip.");
  // What the two answers mean where the game runs on Linux.
  b.TextAt(43, 17, kBlue, kGrey, "On Linux 1 and 2 use the");
  b.TextAt(43, 18, kBlue, kGrey, "BBS's stdin/stdout line.");
  return b.Lines();
}

}  // namespace

// Takes the column first, while the escape sequence wants the row first. Each move begins a new
// piece, and piece boundaries are the only places where Lines() may break.
AnsiImageBuilder& AnsiImageBuilder::At(int col, int row) {
  pieces_.push_back("\x1B[" + std::to_string(row) + ";" + std::to_string(col) + "H");
  return *this;
}

AnsiImageBuilder& AnsiImageBuilder::Colour(int fg, int bg) {
  // A repeated colour adds nothing. This relies on all colour changes going through here: a colour
  // sequence passed in through Text() would leave fg_ and bg_ out of step with the screen.
  if (fg == fg_ && bg == bg_) return *this;
  const std::string sgr = WholeColourSgr(fg > 7, false, fg, bg);
  if (pieces_.empty()) pieces_.emplace_back();
  pieces_.back() += sgr;
  fg_ = fg;
  bg_ = bg;
  return *this;
}

AnsiImageBuilder& AnsiImageBuilder::Text(const std::string& text) {
  // Text added before any move needs a piece to go into, as back() on an empty vector is
  // undefined.
  if (pieces_.empty()) pieces_.emplace_back();
  pieces_.back() += text;
  return *this;
}

PanelImage AnsiImageBuilder::Lines() const {
  PanelImage lines(1);
  for (const std::string& piece : pieces_) {
    // Pieces are packed whole, so no escape sequence is split between two strings. With 250 bytes
    // held, a piece of 20 would make 270 and starts a new string. A single piece over 255 bytes
    // still goes in uncut, and the emptiness test avoids a blank string before it.
    if (lines.back().size() + piece.size() > 255 && !lines.back().empty()) lines.emplace_back();
    lines.back() += piece;
  }
  return lines;
}

const PanelImage& TitleScreen() {
  // Built on the first call only; the reference stays valid until the program ends, so callers
  // need not copy the image.
  static const PanelImage image = BuildTitle();
  return image;
}
const PanelImage& SysopInfoScreen() {
  static const PanelImage image = BuildSysopInfo();
  return image;
}
const PanelImage& DropFileScreen() {
  static const PanelImage image = BuildDropFile();
  return image;
}
const PanelImage& ColourScreen() {
  static const PanelImage image = BuildColour();
  return image;
}
const PanelImage& FossilScreen() {
  static const PanelImage image = BuildFossil();
  return image;
}

// lineCount counts packed strings, not screen rows. Zero or less shows nothing, and a count beyond
// the image's size shows all of it. The strings must be played in order from the first, since a
// later one may rely on a colour set before it.
void ShowAnsiScreen(const PanelImage& image, int lineCount) {
  int n = 0;
  for (const std::string& line : image) {
    if (n++ >= lineCount) break;
    AnsiWrite(UtilityToolkit().ansi, ToolkitConsole(), line);
  }
}

void ShowAnsiScreen(const PanelImage& image) { ShowAnsiScreen(image, static_cast<int>(image.size())); }

}  // namespace lnr
