/*
 * Runs ScanCodedText over a table of coded texts and compares the runs it returns, each a colour
 * number with the text that follows it. The first run has colour -1, for text before any code, and
 * is there even when the text opens with a code. Codes that are not recognised disappear, and the
 * text around them joins into one run.
 */
#include <gtest/gtest.h>

#include "players/markup.h"

namespace lnr {
namespace {

struct ScanCase {
  // Also becomes part of the test's name, so it must be unique and hold only letters, digits and
  // underscores.
  const char* name;
  std::string text;
  // When true, the caret code starts a run of colour 0; when false, it vanishes.
  bool blackCode;
  std::vector<CodedRun> runs;
};
// A failing case is named in the message, not shown as its bytes.
void PrintTo(const ScanCase& c, std::ostream* os) { *os << c.name; }

class ScanCodedTextTest : public ::testing::TestWithParam<ScanCase> {};

TEST_P(ScanCodedTextTest, SplitsTextAtItsCodes) {
  const ScanCase& c = GetParam();
  EXPECT_EQ(ScanCodedText(c.text, c.blackCode), c.runs);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ScanCodedTextTest,
    ::testing::Values(ScanCase{"NoBackticks", "plain text", false, {{-1, "plain text"}}},
                      ScanCase{"CodeAtStart", "`4red prompt", false, {{-1, ""}, {4, "red prompt"}}},
                      ScanCase{"LetterThenColour", "`%W`9ould", false, {{-1, ""}, {15, "W"}, {9, "ould"}}},
                      ScanCase{"HighCodes",
                               "a`0b`!c`@d`#e`$f",
                               false,
                               {{-1, "a"}, {10, "b"}, {11, "c"}, {12, "d"}, {13, "e"}, {14, "f"}}},
                      ScanCase{"DoubleBacktickVanishes", "ab``cd", false, {{-1, "abcd"}}},
                      ScanCase{"TrailingBacktickDropped", "abc`", false, {{-1, "abc"}}},
                      ScanCase{"BacktickLetterVanishes", "ab`xcd", false, {{-1, "abcd"}}},
                      ScanCase{"OnlyACode", "`3", false, {{-1, ""}, {3, ""}}},
                      ScanCase{"TwoCodesSecondWins", "`1`2go", false, {{-1, ""}, {1, ""}, {2, "go"}}},
                      ScanCase{"CaretIsNoCodeInGame", "`^[x`^]", false, {{-1, "[x]"}}},
                      ScanCase{"CaretIsBlackInPanels", "`^[`4E`^]", true, {{-1, ""}, {0, "["}, {4, "E"}, {0, "]"}}}),
    [](const ::testing::TestParamInfo<ScanCase>& row) { return std::string(row.param.name); });

}  // namespace
}  // namespace lnr
