// The matcher's table checked against the C library's own fnmatch, where there is one: the
// rules are the library's, so each case must get the library's answer.  POSIX only.
#include <fnmatch.h>
#include <gtest/gtest.h>

#include "local/name_pattern_cases.h"

namespace lnr {
namespace {

TEST(NamePattern, EveryCaseIsFnmatchsAnswer) {
  for (const test::NamePatternCase& c : test::kNamePatternCases)
    EXPECT_EQ(::fnmatch(c.pattern, c.name, FNM_CASEFOLD | FNM_PERIOD) == 0, c.matches)
        << "'" << c.pattern << "' on '" << c.name << "'";
}

}  // namespace
}  // namespace lnr
