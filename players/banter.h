// The Bowlers Banter: a sixteen-line wall of one-line remarks shared by every node, with a
// word censor whose offenders are reported by a bystander instead.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace lnr {

extern const char kBanterWallFile[];  // "LNROLL.MSG"
extern const char kCensorFile[];      // "CENSOR.DAT"

inline constexpr int kBanterWallLines = 16;
inline constexpr int kBanterLineLength = 80;
inline constexpr int kCensorWords = 20;
inline constexpr int kCensorWordLength = 8;

enum class Bystander { None = -1, Manager = 0, OldLady, OldMan, LittleKid };

// The fourteen colour codes a posted remark may take ("1".."9", "0", "!", "@", "#", "$").
char BanterColourCode(int draw);  // draw 0-13

// The line as stored: writer's name in white, remark in the chosen colour, cut to 80.
std::string ComposeBanterLine(std::string_view name, std::string_view typed, char colourCode, Bystander bystander);

// Censor words as read from CENSOR.DAT: at most 20, each cut to its first 8 characters.
std::vector<std::string> ParseCensorList(const std::vector<std::string>& fileLines);
// True when any word (case-folded, a-z only) occurs anywhere in the text.
bool ContainsCensoredWord(std::string_view text, const std::vector<std::string>& words);
// The censor words of CENSOR.DAT as they are now (the built-in three when it cannot be read).
std::vector<std::string> LoadCensorList();

// The wall after a post: the new line after the lines the file holds now, oldest dropped so
// that at most 16 remain.
std::vector<std::string> WallAfterPost(std::vector<std::string> current, const std::string& line);

// Adds a line to the wall file under its lock, from the wall as it is at that moment, so a
// line another node posted meanwhile is kept.
void PostBanterLine(const std::string& line);

// The in-game O key: show the wall, maybe take one line, post it.
void RunBanter();
// The animated "Slam any key!" / "Press any key!" prompt, then a key.
void AnyKeyPrompt();

}  // namespace lnr
