#include "door/local/name_pattern.h"

#include <gtest/gtest.h>

#include "local/name_pattern_cases.h"

namespace lnr {
namespace {

TEST(NamePattern, MatchesAsTheShellDoesLettersInEitherCase) {
  for (const test::NamePatternCase& c : test::kNamePatternCases)
    EXPECT_EQ(MatchesNamePattern(c.pattern, c.name), c.matches) << "'" << c.pattern << "' on '" << c.name << "'";
}

// A long name against many stars takes steps in proportion to its length, not a search of
// every split.
TEST(NamePattern, ManyStarsOnALongNameEndQuickly) {
  const std::string name(4000, 'a');
  EXPECT_FALSE(MatchesNamePattern("*a*a*a*a*a*a*a*a*a*a*b", name));
  EXPECT_TRUE(MatchesNamePattern("*a*a*a*a*a*a*a*a*a*a*", name));
}

}  // namespace
}  // namespace lnr
