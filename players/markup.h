// Backtick colour codes: a backtick and one code character set the foreground colour of the
// text that follows.  The scanner is pure so the configuration utility can reuse it.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace lnr {

// One stretch of coded text: the colour set before it (or none) and the plain text after.
struct CodedRun {
  int fore = -1;  // foreground 0-15 set before Text; -1 keeps the colour in force
  std::string text;
  friend bool operator==(const CodedRun&, const CodedRun&) = default;
};

// The colour a code character names, or -1 when it is no code.  "^" (black) is a code only
// when blackCode is set (the utility's panels); the game knows no black.
int CodeColour(char code, bool blackCode = false);

// Splits text at its codes.  A backtick followed by no code character (or by nothing) is
// dropped together with that character and leaves the colour as it was.
std::vector<CodedRun> ScanCodedText(std::string_view text, bool blackCode = false);

// Render coded text to the caller and the local screen; the Line form then ends the line.
void DoorWriteCoded(std::string_view text);
void DoorWriteCodedLine(std::string_view text);

}  // namespace lnr
