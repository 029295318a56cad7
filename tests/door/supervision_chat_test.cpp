// The sysop's chat with the caller: the banner, who typed what in which colour, word wrap,
// the area starting again, and the game's redraw at the end.
#include <string>

#include "door/sysop_keys.h"
#include "supervision_fixture.h"

namespace lnr::test {
namespace {

class ChatTest : public SupervisionFixture {
 protected:
  void SetUp() override {
    SupervisionFixture::SetUp();
    Hooks().InGame = [] { return true; };
    Hooks().LaneScreenUp = [] { return true; };
    Hooks().RedrawGameScreen = [this] { events.push_back("redraw"); };
  }
  // Runs a chat: the sysop's keys are typed, then the caller's bytes; the screen is read once
  // both are used up, and then the sysop presses ESC.
  void Chat(const std::string& caller, const std::string& sysop) {
    SysopKey(2);
    for (char ch : sysop) keyboard.keys.push_back(static_cast<uint8_t>(ch));
    bool callerTyped = false;
    clock.onSleep = [this, caller, callerTyped](int64_t) mutable {
      if (!callerTyped) {
        line.Type(caller);
        callerTyped = true;
        return;
      }
      if (!keyboard.keys.empty() || !line.input.empty()) return;
      screen = LocalConsole().screen;
      keyboard.keys.push_back(27);
    };
    ASSERT_FALSE(WaitEnds());
  }
  std::string Seen(int r) const { return screen.RowText(r); }
  static std::string Padded(const std::string& s) { return s + std::string(80 - s.size(), ' '); }

  Screen screen;
};

TEST_F(ChatTest, CallerWhiteSysopCyanUnderTheBanner) {
  Chat("hi", "yo");  // the sysop's "yo" comes first
  EXPECT_EQ(Seen(19).substr(0, 57), " The Pin Boy wants to chat with you.       [ESC] to exit.");
  EXPECT_EQ(screen.At(19, 2).attr, MakeAttr(15, 4));
  EXPECT_EQ(Seen(20), Padded("\xAFyohi"));
  EXPECT_EQ(screen.At(20, 1).attr, MakeAttr(7, 0));
  EXPECT_EQ(screen.At(20, 2).attr, MakeAttr(11, 0));
  EXPECT_EQ(screen.At(20, 3).attr, MakeAttr(11, 0));
  EXPECT_EQ(screen.At(20, 4).attr, MakeAttr(15, 0));
  EXPECT_EQ(screen.At(20, 5).attr, MakeAttr(15, 0));
  // After ESC the chat area is gone, the game redraws and the wait gives the game a 3.
  for (int r = 19; r <= 24; ++r) EXPECT_EQ(Row(r), std::string(80, ' ')) << r;
  EXPECT_EQ(events, std::vector<std::string>{"redraw"});
  EXPECT_EQ(lastKey, 3);
  EXPECT_FALSE(Supervision().InChat);
}

TEST_F(ChatTest, WordWrapCarriesTheLastWordToANewLine) {
  Chat(std::string(60, 'x') + " " + std::string(20, 'y'), "");
  EXPECT_EQ(Seen(20), Padded("\xAF" + std::string(60, 'x') + " "));
  EXPECT_EQ(Seen(21), Padded(std::string(20, 'y')));
}

TEST_F(ChatTest, WordWrapWithoutABlankJustStartsANewLine) {
  Chat(std::string(80, 'w'), "");
  EXPECT_EQ(Seen(20), Padded("\xAF" + std::string(74, 'w')));  // column 75 is the last
  EXPECT_EQ(Seen(21), Padded(std::string(6, 'w')));
}

TEST_F(ChatTest, ReturnOnTheLastRowStartsAFreshArea) {
  Chat("a\rb\rc\rd\re\rz", "");
  EXPECT_EQ(Seen(20), Padded("\xAFz"));
  for (int r = 21; r <= 24; ++r) EXPECT_EQ(Seen(r), std::string(80, ' ')) << r;
}

TEST_F(ChatTest, ReachingRow22ClearsTheRowsBelow) {
  LocalPutAt(1, 23, "old lane text", 0x07);
  Chat("a\rb\rc", "");
  EXPECT_EQ(Seen(20), Padded("\xAF"
                             "a"));
  EXPECT_EQ(Seen(22), Padded("\xAF"
                             "c"));
  EXPECT_EQ(Seen(23), std::string(80, ' '));
}

// Backspace arrives as BS or, from most Linux telnet and SSH clients, as DEL: the same rub-out.
TEST_F(ChatTest, BackspaceRubsOutAsBsOrDel) {
  Chat("ab\bc", "");
  EXPECT_EQ(Seen(20), Padded("\xAF"
                             "ac"));
  const std::string bsBytes = line.TakeOutput();

  Supervision() = SupervisionState{};
  LocalConsole() = Console{};
  LocalAnsiReset();
  Chat(
      "ab\x7f"
      "c",
      "");
  EXPECT_EQ(Seen(20), Padded("\xAF"
                             "ac"));
  EXPECT_EQ(line.TakeOutput(), bsBytes);
}

TEST_F(ChatTest, ChatKeyInsideTheChatIsIgnored) {
  Chat("", std::string("k") + '\0' + '\x3C' + "m");
  EXPECT_EQ(Seen(20), Padded("\xAFkm"));
}

}  // namespace
}  // namespace lnr::test
