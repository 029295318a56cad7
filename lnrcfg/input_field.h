// Single-line input: the toolkit's edit field, the plain line input and the pick list.
#pragma once

#include <string>
#include <string_view>

namespace lnr {

inline constexpr int kFieldAttr = 0x70;  // black on light grey

// Edits text in a field of width cells at (x,y).  Enter returns the edited text, Esc the
// text as it was.  Overtype at first; Ins toggles insert mode.
std::string ReadField(int x, int y, int width, std::string_view text);
std::string ReadFieldUpper(int x, int y, int width, std::string_view text);
// A field for a secret: it starts empty and shows a "*" for each character typed; Esc
// gives the empty text.
std::string ReadSecretField(int x, int y, int width);

// Ordinary line input at the cursor in the current text colours: echo, Backspace, Enter.
std::string ReadTextLine(int maxLength);

// Words separated by blanks; a leading "^" lists one word per row from (x,y) down, otherwise
// the words stand on row y after the prompt.  Returns the chosen word's number from 1.
int PickItem(int x, int y, std::string_view prompt, std::string_view list, int choice);

inline constexpr int kPickCurrentAttr = 0x74;  // red on light grey
inline constexpr int kPickOtherAttr = 0x71;    // blue on light grey

// True when the text holds any character outside "0"-"9".
bool HasNonDigit(std::string_view text);
// The decimal value of a field, 0 when it is empty or not a number.
long FieldNumber(std::string_view text);

}  // namespace lnr
