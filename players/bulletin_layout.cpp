/*
 * Builds the fixed parts of the high-score bulletins as strings, in an ANSI and a plain form. A
 * bulletin is the head, then the held places drawn by the caller, then the empty places from the
 * next number on, and in the plain form a foot. Widths are counted by hand, so text added to a
 * line must come off its dashes or blanks.
 */
#include "players/bulletin_layout.h"

namespace lnr {

namespace {

constexpr int kPlaces = 10;
constexpr int kTitleBoxWidth = 63;

const std::string kEsc = "\x1B[";
// The leading 0 in each colour clears the bold of the piece before; without it, black after yellow
// would show as dark grey.
const std::string kBlack = kEsc + "0;30;47m";
const std::string kYellow = kEsc + "0;1;33;47m";
const std::string kDarkGrey = kEsc + "0;1;30;47m";
const std::string kBlue = kEsc + "0;34;47m";
const std::string kRed = kEsc + "0;31;47m";
const std::string kWhite = kEsc + "0;1;47m";
// Goes back to a black background before the line break, so the grey ends at the frame.
const std::string kLineEnd = kEsc + "40m\r\n";
const std::string kBar = "\xB3";

int TitleRight(const BulletinHeads& heads, int left) {
  // Blanks that fill the box after the title: "Top 10 Bowlers" has 14 characters, so 25 blanks
  // before it leave 63 - 25 - 14 = 24 after. A title too long for the box gives a negative number,
  // which Spaces treats as none, and the right border moves out.
  return kTitleBoxWidth - left - static_cast<int>(heads.title.size());
}

}  // namespace

std::string Repeat(int n, std::string_view piece) {
  std::string s;
  for (int i = 0; i < n; ++i) s += piece;
  return s;
}
std::string Dashes(int n) { return Repeat(n, "\xC4"); }
std::string Spaces(int n) { return std::string(static_cast<size_t>(n > 0 ? n : 0), ' '); }
std::string CursorTo(int row, int col) { return kEsc + std::to_string(row) + ";" + std::to_string(col) + "H"; }

std::string AnsiBulletinHead(const BulletinHeads& heads) {
  std::string out = kEsc + "40m" + kEsc + "2J" + kEsc + "40m\r\n";
  // With the break above, these put the frame's top on row 6, and its six lines end on row 11. The
  // places are drawn at fixed rows from 12, so a line more or less here would part them from the
  // head.
  out += "\r\n\r\n\r\n\r\n";
  out += kBlack + "\xDA" + Dashes(22) + kYellow + Dashes(3) + "\xCD\xCD " + kDarkGrey + "LaNeRoLLeR High Scores " +
         kYellow + "\xCD\xCD" + Dashes(3) + kBlack + Dashes(20) + kWhite + "\xBF" + kLineEnd;
  out += kBlack + "\xB3     \xDA" + Dashes(kTitleBoxWidth) + kWhite + "\xBF      \xB3" + kLineEnd;
  out += kBlack + "\xB3     \xB3" + Spaces(heads.ansiTitleLeft) + kBlue + heads.title +
         Spaces(TitleRight(heads, heads.ansiTitleLeft)) + kWhite + "\xB3      \xB3" + kLineEnd;
  out += kBlack + "\xB3     \xC0" + kWhite + Dashes(kTitleBoxWidth) + "\xD9      \xB3" + kLineEnd;
  // Frame lines are 78 columns wide. The borders and 25 blanks take 27, so ansiColumnHeads must be
  // 51 wide, trailing blanks included.
  out += kBlack + "\xB3" + Spaces(25) + kRed + heads.ansiColumnHeads + kWhite + "\xB3" + kLineEnd;
  out += kBlack + "\xC0" + kWhite + Dashes(8) + " " + kRed + "Name " + kWhite + Dashes(10) + " " + kRed +
         heads.ansiSecondHead + kWhite + Dashes(6) + " " + kRed + "Game/Avge " + kWhite + Dashes(4) + " " + kRed +
         "Played " + kWhite + Dashes(4) + " " + kRed + "Total " + kWhite + Dashes(4) + "\xD9" + kEsc + "0m\r\n";
  return out;
}

std::string AnsiBulletinEmptyPlaces(int from, int row) {
  std::string out;
  const std::string grey = kEsc + "1;30m";
  // Place and row move together: with three places held, the call starts at place 4 on row 15 and
  // ends with place 10 on row 21. From place 11 nothing is written.
  for (int place = from; place <= kPlaces; ++place, ++row) {
    out += grey + (place < 10 ? CursorTo(row, 2) + std::to_string(place) : CursorTo(row, 1) + "10");
    out += grey + CursorTo(row, 4) + "LaNeRoLLeR/96";
    out += grey + CursorTo(row, 25) + "00-00-0000";
    out += grey + CursorTo(row, 42) + "000/000";
    out += grey + CursorTo(row, 56) + "   00";
    out += grey + CursorTo(row, 68) + "    0";
    out += "\r\n";
  }
  return out;
}

std::string AsciiBulletinHead(const BulletinHeads& heads) {
  std::string out;
  out += "\xDA" + Dashes(25) + "LaNeRoLLeR High Scores " + Dashes(28) + "\xBF\r\n";
  out += kBar + Spaces(5) + "\xDA" + Dashes(kTitleBoxWidth) + "\xBF" + Spaces(6) + kBar + "\r\n";
  out += kBar + Spaces(5) + kBar + Spaces(heads.asciiTitleLeft) + heads.title +
         Spaces(TitleRight(heads, heads.asciiTitleLeft)) + kBar + Spaces(6) + kBar + "\r\n";
  out += kBar + Spaces(5) + "\xC0" + Dashes(kTitleBoxWidth) + "\xD9" + Spaces(6) + kBar + "\r\n";
  // These heads get no padding and must fill the 76 columns between the bars themselves.
  out += kBar + heads.asciiColumnHeads + kBar + "\r\n";
  out += kBar + " " + Repeat(74, "\xDF") + " " + kBar + "\r\n";
  return out;
}

// Three columns either way, so the names after it line up.
std::string AsciiBulletinPlace(int place) { return place < 10 ? kBar + " " + std::to_string(place) : kBar + "10"; }

std::string AsciiBulletinEmptyPlaces(int from) {
  std::string out;
  for (int place = from; place <= kPlaces; ++place)
    out += AsciiBulletinPlace(place) + " LaNeRoLLeR            00-00-0000            000/000            0         " +
           kBar + "\r\n";
  return out;
}

std::string AsciiBulletinFoot() { return "\xC0" + Dashes(76) + "\xD9\r\n"; }

}  // namespace lnr
