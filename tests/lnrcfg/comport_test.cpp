/*
 * Feeds scripted keystrokes to AskComPort and checks what it leaves behind: the fields in
 * Settings(), the lines SettingsToLines makes of them, and the panels on the screen. The keys are
 * queued before the call, so a question that is added or dropped shifts the answers after it. The
 * settings outlive a call, which is why the table test resets them before each row.
 */
#include <gtest/gtest.h>

#include "lnrcfg/settings_editor.h"
#include "lnrcfg/toolkit.h"
#include "lnrcfg/utility_settings.h"
#include "toolkit_fixture.h"

namespace lnr {
namespace {

class ComPortTest : public ToolkitTest {};

struct ComPortCase {
  const char* name;
  const char* keys;  // "v" stands for Down in the speed list
  bool portGiven;
  const char* port;
  bool digi, locked;
  const char* baud;
  const char* fossilLine;  // empty: no FOSSIL line
  const char* portLine;    // empty: no PORT line
};

TEST_F(ComPortTest, Answers) {
  // In the 38400 row, seven Downs pick the speed and the typed 3, 03e8 and 15 come out as "PORT3
  // 03E8 15", with the hex digits in capitals.
  const ComPortCase cases[] = {
      {"the BBS passes the port, DigiBoard", "yynn", false, "", true, false, "", "", ""},
      {"port 5 refused, 4 taken, FOSSIL 1", "n5\rk4\rnnyy1", true, "4", false, false, "", "FOSSIL", ""},
      {"speed 0 leaves the port unlocked, XFOSSIL", "yny\ry2", false, "", false, false, "", "XFOSSIL", ""},
      {"speed 38400, FOSSIL screen skipped, port", "ynyvvvvvvv\ry\r3\r03e8\r15\r", false, "", false, true, "38400", "",
       "PORT3 03E8 15"},
      {"IRQ left empty keeps the standard port", "ynnn3\r03E8\r\r", false, "", false, false, "", "", ""},
      {"Enter in the first port field", "ynnn\r\r\r", false, "", false, false, "", "", ""},
  };
  for (const ComPortCase& c : cases) {
    ResetUtilityState();
    for (char ch : std::string(c.keys)) {
      if (ch == 'v')
        Press(kKeyDown);
      else
        Type(std::string(1, ch));
    }
    AskComPort();
    const UtilitySettings& s = Settings();
    // A key left in the queue means that a question was not asked.
    EXPECT_TRUE(keys.keys.empty()) << c.name;
    EXPECT_EQ(s.ComPortGiven, c.portGiven) << c.name;
    EXPECT_EQ(s.ComPort, c.port) << c.name;
    EXPECT_EQ(s.DigiBoard, c.digi) << c.name;
    EXPECT_EQ(s.BaudLocked, c.locked) << c.name;
    EXPECT_EQ(s.LockedBaud, c.baud) << c.name;
    std::vector<std::string> lines = SettingsToLines(s);
    auto has = [&](const std::string& l) { return std::find(lines.begin(), lines.end(), l) != lines.end(); };
    if (*c.fossilLine) {
      EXPECT_TRUE(has(c.fossilLine)) << c.name;
    }
    EXPECT_EQ(has("FOSSIL") || has("XFOSSIL"), *c.fossilLine != 0) << c.name;
    // The match is at the start of the line, so "COMPORT 4" does not count as a PORT line.
    bool anyPort = std::any_of(lines.begin(), lines.end(),
                               [](const std::string& l) { return l.rfind("PORT", 0) == 0; });
    EXPECT_EQ(anyPort, *c.portLine != 0) << c.name;
    if (*c.portLine) {
      EXPECT_TRUE(has(c.portLine)) << c.name;
    }
    // Without a port the search is for "COMPORT " alone, which must be absent.
    EXPECT_EQ(has("COMPORT " + std::string(c.port)), c.portGiven) << c.name;
    EXPECT_EQ(s.InternalRoutines, !c.digi && !*c.fossilLine) << c.name;
  }
}

TEST_F(ComPortTest, PanelsPileUpInFirstTimeSetup) {
  Type("n2\rnnn3\r03e8\r15\r");
  AskComPort();
  // The non-standard port panel of the sixth shift.
  EXPECT_EQ(Glyph(12, 7), 0xDA);
  EXPECT_EQ(Glyph(70, 7), 0xBF);
  EXPECT_EQ(Glyph(12, 23), 0xC0);
  EXPECT_EQ(Glyph(70, 23), 0xD9);
  EXPECT_EQ(Glyph(29, 18), '3');
  EXPECT_EQ(TextAt(31, 18, "03E8"), "03E8");
  EXPECT_EQ(TextAt(36, 18, "15"), "15");
  EXPECT_EQ(Glyph(29, 19), 30);
  EXPECT_EQ(Row(24).find("JUST PRESS ENTER IF YOU USE STANDARD PORT SETTINGS!"), 13u);
  // Earlier panels are still on the screen, each 2 columns right and 1 row down.
  EXPECT_EQ(Glyph(2, 2), 0xDA);
  // Panel n has its corner at column 2n, row n + 1: the second at 4,3, the fifth at 10,6, the
  // sixth at 12,7.
  EXPECT_EQ(Glyph(4, 3), 0xDA);
  EXPECT_EQ(Glyph(10, 6), 0xDA);
  EXPECT_EQ(OpenPanelCount(), 6);
  EXPECT_EQ(Settings().PortHex, "03E8");
}

TEST_F(ComPortTest, PanelsReplaceEachOtherInTheEditor) {
  Utility().EditMode = true;
  OpenPanel(5, 2, 75, 22, 15, 7, kPanelSingle);  // the editor's own panel
  Type("n2\rnnn\r\r\r");
  AskComPort();
  // The one panel still counted is the editor's, though the last port panel's corner stays drawn.
  EXPECT_EQ(OpenPanelCount(), 1);
  EXPECT_EQ(Glyph(2, 2), 177);  // the first panel is gone again
  EXPECT_EQ(Glyph(12, 7), 0xDA);
}

}  // namespace
}  // namespace lnr
