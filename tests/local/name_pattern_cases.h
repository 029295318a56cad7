// File name patterns and whether each name matches, as fnmatch(FNM_CASEFOLD | FNM_PERIOD)
// answers: the table of name_pattern_test.cpp, and of the POSIX check against fnmatch itself.
#pragma once

namespace lnr::test {

struct NamePatternCase {
  const char* pattern;
  const char* name;
  bool matches;
};

inline constexpr NamePatternCase kNamePatternCases[] = {
    // Plain names, either case.
    {"LNROLL.CTL", "LNROLL.CTL", true},
    {"LNROLL.CTL", "lnroll.ctl", true},
    {"lnroll.ctl", "LnRoll.Ctl", true},
    {"LNROLL.CTL", "LNROLL.CT", false},
    {"LNROLL.CT", "LNROLL.CTL", false},
    {"", "", true},
    {"", "A", false},
    // * and ?
    {"*", "PLAYER.DAT", true},
    {"*", "", true},
    {"*.CTL", "LNROLL1.ctl", true},
    {"*.CTL", "LNROLL1.CTL.BAK", false},
    {"LNROLL*.CTL", "LNROLL.CTL", true},
    {"LNROLL*.CTL", "LNROLL12.CTL", true},
    {"LNROLL*.CTL", "LNROLL12.CTX", false},
    {"*A*B*C", "xAyyBzzC", true},
    {"*A*B*C", "xAyyCzzB", false},
    {"**.DAT", "X.DAT", true},
    {"*.*", "NOEXT", false},
    {"*.*", "A.", true},
    {"?", "A", true},
    {"?", "", false},
    {"?", "AB", false},
    {"LNROLL?.CTL", "LNROLL5.CTL", true},
    {"LNROLL?.CTL", "LNROLL.CTL", false},
    {"??*", "A", false},
    // A leading '.' only by a '.' written in the pattern.
    {"*", ".hidden", false},
    {"?hidden", ".hidden", false},
    {"[.]hidden", ".hidden", false},
    {".*", ".hidden", true},
    {".h*", ".HIDDEN", true},
    {"\\.hidden", ".hidden", true},
    {"*.*", ".profile", false},
    {"a*", "a.b", true},
    {"a?b", "a.b", true},
    {"*", "x/.y", true},
    // Sets.
    {"[abc].DAT", "B.DAT", true},
    {"[abc].DAT", "d.DAT", false},
    {"[!abc].DAT", "d.DAT", true},
    {"[!abc].DAT", "A.DAT", false},
    {"[^abc].DAT", "d.DAT", true},
    {"[a-c]1", "B1", true},
    {"[A-C]1", "b1", true},
    {"[a-c]1", "D1", false},
    {"[]]", "]", true},
    {"[]a]", "a", true},
    {"[!]]", "]", false},
    {"[!]]", "x", true},
    {"[a-]", "-", true},
    {"[[:digit:]]*", "7UP", true},
    {"[[:digit:]]*", "UP7", false},
    {"[[:alpha:]][[:alnum:]]", "a1", true},
    {"[[:space:]]", " ", true},
    {"[[:upper:]]", "a", false},
    {"[[:upper:]]", "A", true},
    {"[[:lower:]]", "A", false},
    {"[[:punct:]]", "_", true},
    {"[[:xdigit:]][[:xdigit:]]", "fE", true},
    {"[[:xdigit:]]", "g", false},
    {"[\\]]", "]", true},
    {"[a\\-z]", "-", true},
    {"[a\\-z]", "m", false},
    // An unclosed '[' is a character of its own.
    {"[abc", "[abc", true},
    {"[abc", "a", false},
    {"*[", "x[", true},
    // Escapes.
    {"\\*", "*", true},
    {"\\*", "x", false},
    {"\\?", "?", true},
    {"a\\", "a\\", false},
    {"\\A", "a", true},
    // Bytes above 127 as they are (CP437 names), '/' as any character.
    {"\x81*", "\x81X", true},
    {"\x81", "\x9a", false},
    {"a/b", "A/B", true},
    {"a?b", "a/b", true},
};

}  // namespace lnr::test
