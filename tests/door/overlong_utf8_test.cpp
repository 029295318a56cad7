// Every reader of UTF-8 refuses an overlong form the same way: from the sysop's keyboard, from
// the caller's line, on the terminal model's screen and in the template notation (NextUtf8, in
// tests/game/template_test.cpp through PaintCanvas), "E0 82 A2" is never the U+00A2 (CP437
// 0x9B) that "C2 A2" is.
#include <gtest/gtest.h>

#include <string>

#include "door/line/utf8_line.h"
#include "door/local/key_decoder.h"
#include "door/local/terminal_model.h"
#include "door/local/utf8.h"

namespace lnr {
namespace {

std::string FromKeyboard(const std::string& bytes) {
  KeyDecoder d(true);
  d.Feed(bytes, 1000);
  d.Tick(1000 + kEscTimeoutMs);
  std::string keys;
  while (d.KeyWaiting()) keys.push_back(static_cast<char>(d.ReadKey()));
  return keys;
}

std::string FromCallerLine(const std::string& bytes) {
  Utf8KeyDecoder d;
  std::string keys;
  for (char b : bytes) d.Feed(static_cast<uint8_t>(b), keys);
  return keys;
}

std::string OnTerminalModel(const std::string& bytes) {
  TerminalModel m(true);
  m.Feed(bytes);
  std::string row;
  for (int col = 1; col <= 3; ++col) row.push_back(static_cast<char>(m.screen().At(1, col).glyph));
  return row;
}

std::string InNotation(const std::string& bytes) {
  std::string out;
  for (size_t i = 0; i < bytes.size();) {
    char32_t cp = 0;
    if (!NextUtf8(bytes, i, cp)) return out + "<refused>";
    out.push_back(static_cast<char>(cp < 0x80 ? cp : cp == 0xA2 ? 0x9B : '?'));
  }
  return out;
}

TEST(OverlongUtf8, RefusedOnEveryPath) {
  struct Path {
    const char* name;
    std::string (*read)(const std::string&);
    std::string valid, overlong, overlongAscii;  // "a" + C2 A2, "a" + E0 82 A2, "a" + C1 9B (ESC)
  };
  const Path paths[] = {
      {"sysop's keyboard", FromKeyboard, "a\x9B", "a.", "a."},
      {"caller's line", FromCallerLine, "a\x9B", "a.", "a."},
      {"terminal model", OnTerminalModel, "a\x9B ", "a. ", "a. "},
      {"notation", InNotation, "a\x9B", "a<refused>", "a<refused>"},
  };
  for (const Path& p : paths) {
    EXPECT_EQ(p.read("a\xC2\xA2"), p.valid) << p.name;
    EXPECT_EQ(p.read("a\xE0\x82\xA2"), p.overlong) << p.name;
    EXPECT_EQ(p.read("a\xC1\x9B"), p.overlongAscii) << p.name;
  }
}

}  // namespace
}  // namespace lnr
