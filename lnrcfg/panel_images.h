// The utility's five full-screen panel images, as lines of text and ANSI sequences that the
// local ANSI interpreter draws.
#pragma once

#include <string>
#include <vector>

namespace lnr {

using PanelImage = std::vector<std::string>;  // each line at most 255 characters

const PanelImage& TitleScreen();
const PanelImage& SysopInfoScreen();
const PanelImage& DropFileScreen();
const PanelImage& ColourScreen();
const PanelImage& FossilScreen();

// Sends the first lineCount lines of the image, in order, to the local ANSI interpreter.
void ShowAnsiScreen(const PanelImage& image, int lineCount);
void ShowAnsiScreen(const PanelImage& image);

// Builds an image: positioned texts in DOS colours, emitted as cursor moves and SGR.
class AnsiImageBuilder {
 public:
  AnsiImageBuilder& At(int col, int row);
  AnsiImageBuilder& Colour(int fg, int bg);
  AnsiImageBuilder& Text(const std::string& text);
  AnsiImageBuilder& TextAt(int col, int row, int fg, int bg, const std::string& text) {
    return At(col, row).Colour(fg, bg).Text(text);
  }
  PanelImage Lines() const;

 private:
  std::vector<std::string> pieces_;  // each starts at a cursor move, never split
  int fg_ = -1, bg_ = -1;
};

}  // namespace lnr
