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

}  // namespace

std::optional<ControlLine> ParseControlLine(std::string_view line) {
  while (!line.empty() && (line.back() == '\r' || line.back() == '\n')) line.remove_suffix(1);
  if (line.size() > 255) line = line.substr(0, 255);
  if (line.empty()) return std::nullopt;
  if (line[0] == ';' || (line.size() > 1 && line[1] == ';')) return std::nullopt;

  std::string_view words[3];
  size_t pos = 0;
  size_t keyEnd = std::string_view::npos;
  for (int w = 0; w < 3; ++w) {
    while (pos < line.size() && line[pos] == ' ') ++pos;
    if (pos >= line.size()) break;
    size_t end = line.find(' ', pos);
    if (end == std::string_view::npos) end = line.size();
    words[w] = line.substr(pos, end - pos);
    if (w == 0) keyEnd = end;
    pos = end;
  }
  if (words[0].empty()) return std::nullopt;

  ControlLine out;
  out.Key = UpperAscii(words[0]);
  out.Word2 = UpperAscii(words[1]);
  out.Word3 = UpperAscii(words[2]);
  std::string_view rest = TrimBlanks(line.substr(keyEnd));
  size_t semi = rest.find(';');
  if (semi != std::string_view::npos) rest = rest.substr(0, semi);
  out.ValueText = std::string(TrimBlanks(rest));
  return out;
}

std::optional<long> DecimalNumber(std::string_view word) {
  size_t i = 0;
  bool negative = false;
  if (i < word.size() && (word[i] == '-' || word[i] == '+')) negative = word[i++] == '-';
  // Pascal's Val rejects trailing junk, so the whole word must be a number.
  const std::optional<uint64_t> v = DecimalDigits(word.substr(i));
  if (!v || *v > 2147483647u) return std::nullopt;
  return negative ? -static_cast<long>(*v) : static_cast<long>(*v);
}

long ReadDecimal(std::string_view word) { return DecimalNumber(word).value_or(0); }

std::optional<ControlKeyOfWord> ControlKeyOf(std::string_view word) {
  if (word.size() == 5 && word.starts_with("PORT") && word[4] >= '1' && word[4] <= '4')
    return ControlKeyOfWord{ControlKey::Port, word[4] - '0'};
  if (word.size() == 4 && word.starts_with("COL") && word[3] >= '1' && word[3] <= '4')
    return ControlKeyOfWord{ControlKey::Col, word[3] - '0'};
  for (const ControlKeyName& k : kControlKeys)
    if (k.name == word && k.key != ControlKey::Port && k.key != ControlKey::Col) return ControlKeyOfWord{k.key};
  return std::nullopt;
}

std::string_view ControlKeyText(ControlKey key) {
  for (const ControlKeyName& k : kControlKeys)
    if (k.key == key) return k.name;
  return {};
}

std::string ControlFileLine(ControlKey key, std::string_view value) {
  std::string line(ControlKeyText(key));
  return line.append(" ").append(value);
}

}  // namespace lnr
