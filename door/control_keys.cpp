/*
 * Lines of the control file are turned into typed values and back, guided by the kControlKeys
 * table. ReadControlFileLine parses a line, finds its row and lets ReadControlValue judge the
 * value by the row's kind; defaults take the same route. ControlFileLines goes the other way, in
 * table order.
 */
#include "door/control_keys.h"

#include "door/local/ascii.h"

namespace lnr {

namespace {

// An empty value gives '\0', neither Y nor N, so YesNo reads as off and OnUnlessNo as on.
char FirstUpper(std::string_view text) { return text.empty() ? '\0' : UpperAscii(text[0]); }

// Longer than the row allows, or cut short by the line's own limit.
bool TooLong(const ControlKeyRow& row, const ControlLine& line, std::string_view value) {
  return line.valueCut || (row.width != 0 && value.size() > row.width);
}

}  // namespace

// The index found serves kControlKeys and ControlValues alike.
std::optional<size_t> ControlKeyRowOf(std::string_view upperName) {
  for (size_t i = 0; i < kControlKeyCount; ++i)
    if (kControlKeys[i].name == upperName) return i;
  return std::nullopt;
}

// The value is filled in even when the outcome is Refused, Ignored or Invalid, so callers must
// check the outcome before using it.
ControlReading ReadControlValue(const ControlKeyRow& row, const ControlLine& line) {
  ControlReading r{ControlRead::Taken, {}};
  ControlValue& v = r.value;
  switch (row.kind) {
    case ControlKind::YesNo:
      v.text = line.valueText;
      v.on = FirstUpper(v.text) == 'Y';
      break;
    case ControlKind::OnUnlessNo:
      v.text = line.valueText;
      v.on = FirstUpper(v.text) != 'N';
      break;
    case ControlKind::Flag: v.on = true; break;
    case ControlKind::Choice:
      v.text = line.word2;
      v.on = v.text == "ON";
      // An unknown word stops the door for BBSTYPE and STATUS; for CHARSET, MONITOR and WATCHING
      // the line is passed over and the key keeps its value.
      if (row.known && !row.known(v.text)) r.outcome = row.unknownStops ? ControlRead::Invalid : ControlRead::Ignored;
      break;
    case ControlKind::Number: v.text = line.word2.empty() ? "0" : line.word2; break;  // the door reads none as 0
    case ControlKind::Port:
      v.text = line.word2;
      v.second = line.word3;
      break;
    case ControlKind::Text:
    case ControlKind::Path:
      v.text = line.valueText;
      if (TooLong(row, line, v.text)) r.outcome = ControlRead::Refused;
      break;
    case ControlKind::Word:
      // Without a space, find returns npos and substr takes the whole text. The width is then
      // measured on the first word alone.
      v.text = line.valueText.substr(0, line.valueText.find(' '));
      if (TooLong(row, line, v.text)) r.outcome = ControlRead::Refused;
      break;
  }
  return r;
}

std::optional<ControlLineReading> ReadControlFileLine(std::string_view text) {
  const std::optional<ControlLine> line = ParseControlLine(text);
  if (!line) return std::nullopt;
  const std::optional<size_t> row = ControlKeyRowOf(line->key);
  if (!row) return std::nullopt;
  ControlReading r = ReadControlValue(kControlKeys[*row], *line);
  return ControlLineReading{*row, r.outcome, std::move(r.value)};
}

// Builds a line such as "PORT1 3F8 4" and reads it like one from a file. The parse result is used
// unchecked and the outcome is dropped, so a row's name must parse as a key and its byDefault must
// suit its kind.
ControlValue DefaultControlValue(const ControlKeyRow& row) {
  const std::optional<ControlLine> line = ParseControlLine(std::string(row.name) + " " + std::string(row.byDefault));
  ControlValue v = ReadControlValue(row, *line).value;
  if (row.kind == ControlKind::Flag) v.on = false;  // a flag's line is its value
  return v;
}

std::string ControlRefusalText(const ControlKeyRow& row) {
  std::string text(row.name);
  // With no width, only a value cut by the line's limit is refused, as for LOGFILE.
  if (row.width == 0) return text + " runs past the line's 255 characters: line left out";
  return text + " is longer than " + std::to_string(row.width) + " characters: line left out";
}

// Leaving a line out works only because the key's default reads back the same: no PINS line means
// off, no COMMENTS line means on.
std::optional<std::string> ControlFileLine(const ControlKeyRow& row, const ControlValue& value) {
  std::string line(row.name);
  switch (row.kind) {
    case ControlKind::YesNo:
      if (!value.on) return std::nullopt;
      return line + " Y";
    case ControlKind::OnUnlessNo:
      if (value.on) return std::nullopt;
      return line + " N";
    case ControlKind::Flag:
      if (!value.on) return std::nullopt;
      return line;
    case ControlKind::Port: return line + " " + value.text + " " + value.second;
    case ControlKind::Choice:
    case ControlKind::Number:
    case ControlKind::Text:
    case ControlKind::Path:
    case ControlKind::Word: break;
  }
  return line + " " + value.text;
}

std::vector<std::string> ControlFileLines(const ControlValues& values) {
  std::vector<std::string> lines;
  // Two things skip a row: no value held, or a value its absence already expresses.
  for (size_t i = 0; i < kControlKeyCount; ++i)
    if (values[i])
      if (std::optional<std::string> line = ControlFileLine(kControlKeys[i], *values[i])) lines.push_back(*line);
  return lines;
}

}  // namespace lnr
