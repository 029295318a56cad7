#include "door/local/name_pattern.h"

#include <string>

#include "door/local/ascii.h"

namespace lnr {

namespace {

constexpr size_t kNone = std::string_view::npos;

unsigned char Folded(char c) { return static_cast<unsigned char>(LowerAscii(c)); }

bool InClass(std::string_view name, char ch) {
  const unsigned char c = static_cast<unsigned char>(ch);
  const bool upper = c >= 'A' && c <= 'Z', lower = c >= 'a' && c <= 'z', digit = c >= '0' && c <= '9';
  const bool alpha = upper || lower, print = c >= 32 && c < 127;
  if (name == "alpha") return alpha;
  if (name == "digit") return digit;
  if (name == "alnum") return alpha || digit;
  // A class is of the name's character as it is, letter case and all (as fnmatch has it).
  if (name == "upper") return upper;
  if (name == "lower") return lower;
  if (name == "space") return c == ' ' || (c >= '\t' && c <= '\r');
  if (name == "blank") return c == ' ' || c == '\t';
  if (name == "punct") return print && c != ' ' && !alpha && !digit;
  if (name == "print") return print;
  if (name == "graph") return print && c != ' ';
  if (name == "cntrl") return c < 32 || c == 127;
  if (name == "xdigit") return digit || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
  return false;
}

// The set that starts after a '[' at `at`: where it ends (after its ']'), or kNone when it is
// not closed (the '[' is then a character of its own); matched tells whether c is in it.
size_t Bracket(std::string_view pat, size_t at, char c, bool& matched) {
  size_t i = at;
  bool negate = false;
  if (i < pat.size() && (pat[i] == '!' || pat[i] == '^')) {
    negate = true;
    ++i;
  }
  bool in = false, first = true;
  for (;;) {
    if (i >= pat.size()) return kNone;
    char lo = pat[i];
    if (lo == ']' && !first) {
      matched = in != negate;
      return i + 1;
    }
    first = false;
    if (lo == '[' && i + 1 < pat.size() && pat[i + 1] == ':') {
      const size_t close = pat.find(":]", i + 2);
      if (close != kNone) {
        if (InClass(pat.substr(i + 2, close - i - 2), c)) in = true;
        i = close + 2;
        continue;
      }
    }
    if (lo == '\\' && i + 1 < pat.size()) lo = pat[++i];
    ++i;
    if (i + 1 < pat.size() && pat[i] == '-' && pat[i + 1] != ']') {
      char hi = pat[i + 1];
      i += 2;
      if (hi == '\\' && i < pat.size()) hi = pat[i++];
      if (Folded(lo) <= Folded(c) && Folded(c) <= Folded(hi)) in = true;
      continue;
    }
    if (Folded(lo) == Folded(c)) in = true;
  }
}

}  // namespace

bool MatchesNamePattern(std::string_view pat, std::string_view name) {
  const bool leadingPeriod = !name.empty() && name[0] == '.';
  size_t p = 0, n = 0;
  size_t starP = kNone, starN = 0;  // the last '*': where the pattern resumes, the name it took up to
  for (;;) {
    bool advanced = false;
    if (p < pat.size()) {
      const char pc = pat[p];
      const bool wild = pc == '*' || pc == '?' || pc == '[';
      if (wild && n == 0 && leadingPeriod) {
        bool ignored = false;
        // A leading '.' is matched by no wildcard ('[' without its ']' is no wildcard).
        if (pc != '[' || Bracket(pat, p + 1, name[0], ignored) != kNone) return false;
      }
      if (pc == '*') {
        while (p < pat.size() && pat[p] == '*') ++p;
        starP = p;
        starN = n;
        continue;
      }
      if (n < name.size()) {
        if (pc == '?') {
          ++p;
          ++n;
          continue;
        }
        if (pc == '[') {
          bool matched = false;
          const size_t end = Bracket(pat, p + 1, name[n], matched);
          if (end != kNone) {
            if (matched) {
              p = end;
              ++n;
              advanced = true;
            }
          } else if (name[n] == '[') {
            ++p;
            ++n;
            advanced = true;
          }
        } else {
          char literal = pc;
          size_t width = 1;
          if (pc == '\\') {
            if (p + 1 >= pat.size()) return false;  // a pattern ending in '\' matches nothing
            literal = pat[p + 1];
            width = 2;
          }
          if (Folded(literal) == Folded(name[n])) {
            p += width;
            ++n;
            advanced = true;
          }
        }
      }
    } else if (n == name.size()) {
      return true;
    }
    if (advanced) continue;
    // No match here: the last '*' takes one more character, if there is one.
    if (starP == kNone || starN >= name.size()) return false;
    p = starP;
    n = ++starN;
  }
}

}  // namespace lnr
