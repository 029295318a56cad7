/*
 * Splits one control-file line into an upper-case key, two more upper-case words and the value
 * text, and turns single words into numbers or drop-file codes. ParseControlLine works on views
 * into the caller's line and copies the pieces into the ControlLine at the end, so the result does
 * not depend on the input staying alive. Input that cannot be used is answered with an empty
 * optional, 0 or -1.
 */
#include "door/control_syntax.h"

#include <cctype>

#include "door/local/ascii.h"
#include "door/local/decimal.h"

namespace lnr {

namespace {

std::string_view TrimBlanks(std::string_view s) {
  while (!s.empty() && s.front() == ' ') s.remove_prefix(1);
  while (!s.empty() && s.back() == ' ') s.remove_suffix(1);
  return s;
}

// The value text of a line: what follows its first word, trimmed, the comment removed.
std::string_view ValueAfterKey(std::string_view line) {
  size_t start = line.find_first_not_of(' ');
  size_t keyEnd = start == std::string_view::npos ? line.size() : line.find(' ', start);
  if (keyEnd == std::string_view::npos) keyEnd = line.size();
  std::string_view rest = TrimBlanks(line.substr(keyEnd));
  return TrimBlanks(rest.substr(0, rest.find(';')));
}

}  // namespace

std::optional<ControlLine> ParseControlLine(std::string_view line) {
  while (!line.empty() && (line.back() == '\r' || line.back() == '\n')) line.remove_suffix(1);
  const std::string_view whole = line;
  if (line.size() > 255) line = line.substr(0, 255);
  if (line.empty()) return std::nullopt;
  if (line[0] == ';' || (line.size() > 1 && line[1] == ';')) return std::nullopt;

  std::string_view words[3];
  size_t pos = 0;
  for (int w = 0; w < 3; ++w) {
    while (pos < line.size() && line[pos] == ' ') ++pos;
    if (pos >= line.size()) break;
    size_t end = line.find(' ', pos);
    if (end == std::string_view::npos) end = line.size();
    // Comments are not taken off the words: "NODE 3 ;x" gives word3 ";X", while valueText is "3".
    words[w] = line.substr(pos, end - pos);
    pos = end;
  }
  if (words[0].empty()) return std::nullopt;

  ControlLine out;
  out.key = UpperAscii(words[0]);
  out.word2 = UpperAscii(words[1]);
  out.word3 = UpperAscii(words[2]);
  out.valueText = std::string(ValueAfterKey(line));
  // When the cut fell in the comment, both values are equal and the line stays unmarked.
  out.valueCut = whole.size() > line.size() && ValueAfterKey(whole) != out.valueText;
  return out;
}

std::optional<long> DecimalNumber(std::string_view word) {
  size_t i = 0;
  bool negative = false;
  if (i < word.size() && (word[i] == '-' || word[i] == '+')) negative = word[i++] == '-';
  // Pascal's Val rejects trailing junk, so the whole word must be a number.
  const std::optional<uint64_t> v = DecimalDigits(word.substr(i));
  // The limit is tested before the sign is applied, so "-2147483648" gives nothing.
  if (!v || *v > 2147483647u) return std::nullopt;
  return negative ? -static_cast<long>(*v) : static_cast<long>(*v);
}

long ReadDecimal(std::string_view word) { return DecimalNumber(word).value_or(0); }

long ReadHex(std::string_view word) {
  if (word.empty() || word.size() > 8) return 0;
  long v = 0;
  for (char c : word) {
    const int d = std::isdigit(static_cast<unsigned char>(c)) ? c - '0'
                  : (c >= 'A' && c <= 'F')                    ? c - 'A' + 10
                  : (c >= 'a' && c <= 'f')                    ? c - 'a' + 10
                                                              : -1;
    if (d < 0) return 0;
    // "3F8" runs through 3, 63 and 1016.
    v = v * 16 + d;
  }
  return v;
}

int DropFileCodeOf(std::string_view keyword) {
  for (const DropKeyword& k : kDropKeywords)
    if (k.keyword == keyword) return k.code;
  return -1;
}

}  // namespace lnr
