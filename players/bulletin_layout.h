// The frame the local and the league high-score bulletins share: the title box, the column
// heads, the places nobody holds and the small text pieces they are drawn with, in ANSI and in
// plain code page 437.
#pragma once

#include <string>
#include <string_view>

namespace lnr {

std::string Repeat(int n, std::string_view piece);
std::string Dashes(int n);  // n horizontal box lines
std::string Spaces(int n);  // none for n <= 0
std::string CursorTo(int row, int col);

// What differs between the bulletins' heads.  Each title sits inside the 63 columns of the
// title box after its own number of blanks.
struct BulletinHeads {
  std::string title;
  int ansiTitleLeft = 0;
  int asciiTitleLeft = 0;
  std::string ansiColumnHeads;  // the line of heads above the rule, after 25 blanks
  std::string ansiSecondHead;   // the rule's label over the second column, 7 wide
  std::string asciiColumnHeads;
};

// From the screen's clearing through the rule of column heads; the places start on row 12.
std::string AnsiBulletinHead(const BulletinHeads& heads);
// The grey rows of the places from `from` to ten, the first on `row`.
std::string AnsiBulletinEmptyPlaces(int from, int row);

std::string AsciiBulletinHead(const BulletinHeads& heads);
std::string AsciiBulletinPlace(int place);  // the frame's side and the place number
std::string AsciiBulletinEmptyPlaces(int from);
std::string AsciiBulletinFoot();

}  // namespace lnr
