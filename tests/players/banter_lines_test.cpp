/*
 * Checks the banter wall's text rules by direct calls, with no files or screen: composing and
 * cutting a line, replacing control characters, parsing and matching the censor list, and adding a
 * post. A backtick and the character after it set a colour and are stored inside the line, so they
 * count towards its length. Tests with several cases loop over a table whose name column labels a
 * failure.
 */
#include <gtest/gtest.h>

#include "players/banter.h"
#include "players/player_file.h"

namespace lnr {
namespace {

TEST(BanterLine, EachFormNamesTheWriterInWhiteAndTheRemarkInTheChosenColour) {
  struct Row {
    const char* name;
    Bystander who;
    std::string line;
  };
  const Row rows[] = {
      {"normal", Bystander::None, "`%ZED: `@nice lanes"},
      {"manager", Bystander::Manager, "`%Manager: `@ZED has a dirty mouth!"},
      {"old lady", Bystander::OldLady, "`%Old lady: `@I slapped ZED silly for cursing!"},
      {"old man", Bystander::OldMan, "`%Old man: `@Foul mouthed people like ZED are scum!"},
      {"little kid", Bystander::LittleKid, "`%Little kid: `@Uhmmm... I tellin...ZED said a dirty word!"},
  };
  for (const Row& r : rows) EXPECT_EQ(ComposeBanterLine("ZED", "nice lanes", '@', r.who), r.line) << r.name;
}

TEST(BanterLine, IsCutToEightyCharacters) {
  std::string name(20, 'N');
  std::string typed(70, 't');
  std::string line = ComposeBanterLine(name, typed, '1', Bystander::None);
  EXPECT_EQ(line.size(), 80u);
  // The prefix takes 2 + 20 + 2 + 2 = 26 characters, codes included, so 54 of the 70 typed ones
  // fit.
  EXPECT_EQ(line.substr(0, 26), "`%" + name + ": `1");
}

TEST(BanterLine, ColourDrawCoversFourteenCodesNeverWhite) {
  std::string codes;
  for (int d = 0; d < 14; ++d) codes += BanterColourCode(d);
  // A draw picks its code by position: 3 gives '4', 13 gives '$'. The '%' that colours names is
  // absent.
  EXPECT_EQ(codes, "1234567890!@#$");
}

TEST(BanterLine, ControlCharactersNeverReachTheWall) {
  // One dot per control byte, so the length stays the same; the backtick passes through and its
  // colour code still works.
  EXPECT_EQ(PrintableText("hi\x1B[2Jthere\x07\x7F`4ok"), "hi.[2Jthere..`4ok");
  EXPECT_EQ(PrintableText("caf\x82"), "caf\x82");  // CP437 letters stay
}

TEST(BanterLine, ANameOrRemarkWithLineEndsOrEscapesStaysOneCleanLine) {
  // An alias read from a damaged or hand-edited player file.
  EXPECT_EQ(ComposeBanterLine("da\r\nmn\x1B", "hi\x1B[2J", '1', Bystander::None), "`%da..mn.: `1hi.[2J");
  EXPECT_EQ(ComposeBanterLine("ZE\nD", "x", '2', Bystander::Manager), "`%Manager: `2ZE.D has a dirty mouth!");
}

TEST(Censor, WordsKeepTheirFirstEightCharactersAndAtMostTwenty) {
  std::vector<std::string> lines = {"ABCDEFGHIJ", "", "x"};
  for (int i = 0; i < 30; ++i) lines.push_back("w" + std::to_string(i));
  std::vector<std::string> words = ParseCensorList(lines);
  // 33 lines go in; the blank one is kept as a word and uses one of the twenty places.
  ASSERT_EQ(words.size(), 20u);
  EXPECT_EQ(words[0], "ABCDEFGH");
  EXPECT_EQ(words[1], "");
}

TEST(Censor, MatchesCaseFoldedSubstringsAndIgnoresEmptyWords) {
  const std::vector<std::string> defaults = {"FUCK", "SHIT", "CUNT"};
  struct Row {
    const char* name;
    std::string text;
    std::vector<std::string> words;
    bool censored;
  };
  // An empty string is a substring of every text, so without its own rule a blank line in the list
  // would censor every remark.
  const Row rows[] = {
      {"inside a longer word, small letters", "what a bullshitter", defaults, true},
      {"clean text", "great game all", defaults, false},
      {"long word matches its first eight", "i am ABCDEFGHzz", {"ABCDEFGH"}, true},
      {"long word needs all eight", "i am ABCDEFG", {"ABCDEFGH"}, false},
      {"empty word never matches", "anything", {""}, false},
      {"only a-z fold", "\x82", {"\x90"}, false},  // é and É are different bytes
  };
  for (const Row& r : rows) EXPECT_EQ(ContainsCensoredWord(r.text, r.words), r.censored) << r.name;
}

TEST(BanterWall, PostingKeepsTheLastSixteenLinesNewestLast) {
  std::vector<std::string> wall = {"pinboy"};
  wall = WallAfterPost(wall, "one");
  EXPECT_EQ(wall, (std::vector<std::string>{"pinboy", "one"}));

  std::vector<std::string> full;
  for (int i = 1; i <= 16; ++i) full.push_back("line" + std::to_string(i));
  std::vector<std::string> after = WallAfterPost(full, "new");
  ASSERT_EQ(after.size(), 16u);
  // With sixteen lines already there, the new one pushes out "line1"; the shorter wall above just
  // grows.
  EXPECT_EQ(after.front(), "line2");
  EXPECT_EQ(after.back(), "new");
}

}  // namespace
}  // namespace lnr
