// Callers on the same lanes, with the real doors: three nodes of one game directory, one
// bowling and two watching from their main menus; the watchers' screens are the bowler's rows
// 1-24 cell for cell at several moments; a cheer reaches the bowler's comment box, a second
// one in the frame does not; the bowler's panel counts the watchers and W shuts them out;
// hang-ups on either side and the bowler leaving end only the watch; a UTF-8 watcher gets
// UTF-8, a plain-text one a reason.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "door/local/ansi_screen.h"
#include "socket_caller_node.h"

namespace lnr::e2e {
namespace {

// What the caller's terminal shows, from the bytes the door sent (read on from where the
// last look left off: a watcher's stream grows long).
struct CallerTerminal {
  Console con;
  AnsiState ansi;
  size_t read = 0;
  const SocketCallerNode* of = nullptr;
};
Screen CallerScreen(const SocketCallerNode& n) {
  static std::vector<std::unique_ptr<CallerTerminal>> terminals;
  CallerTerminal* t = nullptr;
  for (auto& known : terminals)
    if (known->of == &n && known->read <= n.Received().size()) t = known.get();
  if (!t) {
    std::erase_if(terminals, [&](const auto& known) { return known->of == &n; });
    terminals.push_back(std::make_unique<CallerTerminal>());
    t = terminals.back().get();
    t->of = &n;
  }
  AnsiWrite(t->ansi, t->con, std::string_view(n.Received()).substr(t->read));
  t->read = n.Received().size();
  return t->con.screen;
}

// Rows 1-24 of two screens, glyphs and colours; empty when they are the same.
std::string Differences(const Screen& a, const Screen& b) {
  std::string out;
  for (int r = 1; r <= 24; ++r)
    if (a.RowText(r) != b.RowText(r) || a.AttrText(r) != b.AttrText(r))
      out += "row " + std::to_string(r) + ":\n  " + a.RowText(r) + "\n  " + b.RowText(r) + "\n  " + a.AttrText(r) +
             "\n  " + b.AttrText(r) + "\n";
  return out;
}

// One node of the shared directory, its drop file in node<n>/.
struct Node {
  SocketCallerNode n;
  int number = 1;
  std::vector<std::string> args;
  bool Start() {
    std::vector<std::string> all = {"/N" + std::to_string(number), "/Pnode" + std::to_string(number)};
    all.insert(all.end(), args.begin(), args.end());
    return n.Start(true, true, all);
  }
  std::string Caller() { return CallerScreen(n).RowText(1); }
};

class WatchE2E : public ::testing::Test {
 protected:
  void SetUp() override {
    bowler.number = 1;
    al.number = 2;
    bo.number = 3;
    al.n.door().ShareDirectoryOf(bowler.n.door());
    bo.n.door().ShareDirectoryOf(bowler.n.door());
    bowler.n.WriteFile("LNROLL.CTL",
                       "SYSOPFIRST Demo\r\nBBSNAME Lanes\r\nBBSTYPE DOORSYS\r\nCHARSET CP437\r\nGAMES 3\r\n"
                       "STRAIGHT Y\r\nIDLEOUT 5\r\n");
    SetPauses(bowler.n.door(), 300, 10, 10);
    bowler.n.WriteFile("node1/DOOR.SYS", test::DoorSys({.name = "Zed Lane"}));
    bowler.n.WriteFile("node2/DOOR.SYS", test::DoorSys({.name = "Al Bundy"}));
    bowler.n.WriteFile("node3/DOOR.SYS", test::DoorSys({.name = "Bo Diddley"}));
  }

  // Every node's line and terminal read while waiting.
  template <typename Done>
  bool Until(Done done, int timeoutMs = 10000) {
    return bowler.n.WaitUntil(
        [&] {
          for (Node* node : {&al, &bo, extra}) {
            if (!node) continue;
            node->n.Pump(0);
            node->n.door().ReadWaiting();
          }
          if (sysop) sysop->ReadWaiting();
          return done();
        },
        timeoutMs);
  }
  bool SeesText(Node& node, const std::string& text) {
    return Until([&] { return node.n.door().ScreenText().find(text) != std::string::npos; });
  }

  void ToPlacement() {
    ASSERT_TRUE(bowler.Start());
    ASSERT_TRUE(bowler.n.WaitForText("Make Selection")) << bowler.n.door().ScreenText();
    bowler.n.Type("s");
    ASSERT_TRUE(bowler.n.WaitForText("Player Information")) << bowler.n.door().ScreenText();
    ASSERT_TRUE(bowler.n.WaitUntil([&] { return bowler.n.door().screen().At(22, 11).glyph == 'O'; }, 10000));
  }
  // A watcher from its main menu: W, the list, A.
  void Watch(Node& w, const std::string& listed) {
    ASSERT_TRUE(w.Start());
    ASSERT_TRUE(SeesText(w, "[W]atch a Game in Progress")) << w.n.door().ScreenText();
    w.n.Type("w");
    ASSERT_TRUE(SeesText(w, "Watch a Game in Progress")) << w.n.door().ScreenText();
    ASSERT_TRUE(SeesText(w, listed)) << w.n.door().ScreenText();
    w.n.Type("a");
    ASSERT_TRUE(SameAsBowler(w)) << Differences(CallerScreen(w.n), CallerScreen(bowler.n));
  }
  bool SameAsBowler(Node& w) {
    return Until([&] { return Differences(CallerScreen(w.n), CallerScreen(bowler.n)).empty(); });
  }
  bool BowlerRow(int row, const std::string& text) {
    return Until([&] { return CallerScreen(bowler.n).RowText(row).find(text) != std::string::npos; });
  }

  // A ball with "5", once it is marked on the scorecard and the next one waits (or the game is
  // over).
  bool Bowl() {
    const std::string marks = bowler.n.door().Row(3);
    bowler.n.Type("5");
    return Until([&] {
      return bowler.n.door().Row(3) != marks && (bowler.n.door().screen().At(22, 11).glyph == 'O' ||
                                                 bowler.n.door().Row(10).find("Press") != std::string::npos);
    });
  }

  Node bowler, al, bo;
  Node* extra = nullptr;     // a node started later, read too
  PtyDoor* sysop = nullptr;  // lnrmon attached to the bowler's node, read too
};

TEST_F(WatchE2E, TwoWatchTheBowlerCellForCellOneCheersAndTheBowlerShutsThemOut) {
  ToPlacement();
  ASSERT_FALSE(HasFatalFailure());
  Watch(al, "Zed");
  ASSERT_FALSE(HasFatalFailure());
  // The list names the bowler by the shown name and says what each node is doing.
  ASSERT_TRUE(bo.Start());
  ASSERT_TRUE(SeesText(bo, "[W]atch")) << bo.n.door().ScreenText();
  bo.n.Type("w");
  ASSERT_TRUE(SeesText(bo, "Node 2   Al")) << bo.n.door().ScreenText();
  const std::string list = bo.n.door().ScreenText();
  EXPECT_NE(list.find("Node 1   Zed                  frame 1"), std::string::npos) << list;
  EXPECT_NE(list.find("watching"), std::string::npos) << list;
  EXPECT_EQ(list.find("LANE"), std::string::npos) << "never the real name: " << list;
  bo.n.Type("a");
  ASSERT_TRUE(SameAsBowler(bo)) << Differences(CallerScreen(bo.n), CallerScreen(bowler.n));
  ASSERT_TRUE(BowlerRow(22, "Watched by 2")) << CallerScreen(bowler.n).RowText(22);
  ASSERT_TRUE(SameAsBowler(al));
  // The bowler waits at the approach: nothing changes, so nothing more goes to the watcher.
  const size_t quiet = al.n.Received().size();
  Until([] { return false; }, 1500);
  EXPECT_LT(al.n.Received().size() - quiet, 64u) << "a still lane is not painted again";

  // Ball after ball, the watchers end on the bowler's screen: the scorecard filling in.
  const std::string emptyCard = CallerScreen(bowler.n).RowText(3);
  for (int ball = 0; ball < 3; ++ball) {
    const std::string marks = bowler.n.door().Row(3);
    if (ball == 1) {
      // Moved, released, the bar stopped, each once the door has taken the key before.
      bowler.n.Type("4");
      ASSERT_TRUE(Until([&] { return bowler.n.door().screen().At(22, 10).glyph == 'O'; }));
      bowler.n.Type(" ");
      ASSERT_TRUE(Until([&] { return bowler.n.door().screen().At(9, 27).glyph != ' '; }));
      bowler.n.Type(" ");
    } else {
      bowler.n.Type("5");
    }
    // The ball's mark on the scorecard, and the next ball waiting on the approach.
    ASSERT_TRUE(Until([&] {
      return bowler.n.door().Row(3) != marks && bowler.n.door().screen().At(22, 11).glyph == 'O';
    })) << bowler.n.door().ScreenText();
    ASSERT_TRUE(SameAsBowler(al)) << "ball " << ball << "\n" << Differences(CallerScreen(al.n), CallerScreen(bowler.n));
    ASSERT_TRUE(SameAsBowler(bo)) << "ball " << ball << "\n" << Differences(CallerScreen(bo.n), CallerScreen(bowler.n));
  }
  EXPECT_NE(CallerScreen(al.n).RowText(3), emptyCard) << "the marks on the watcher's scorecard";

  // Bo cheers: the bowler sees it where the commentary appears, and so does Al.
  bo.n.Type("c");
  ASSERT_TRUE(Until([&] { return CallerScreen(bo.n).RowText(24).starts_with("Cheer: "); }));
  bo.n.Type("Go Zed, go!\r");
  ASSERT_TRUE(Until([&] { return CallerScreen(bo.n).RowText(24).starts_with("Cheer sent."); }))
      << CallerScreen(bo.n).RowText(24);
  ASSERT_TRUE(BowlerRow(7, "Bo cheers:")) << CallerScreen(bowler.n).RowText(7);
  EXPECT_TRUE(BowlerRow(8, "Go Zed, go!"));
  ASSERT_TRUE(SameAsBowler(al)) << Differences(CallerScreen(al.n), CallerScreen(bowler.n));
  // A second cheer in the same frame goes nowhere.
  bo.n.Type("c");
  ASSERT_TRUE(Until([&] { return CallerScreen(bo.n).RowText(24).starts_with("Cheer: "); }));
  bo.n.Type("again\r");
  ASSERT_TRUE(Until([&] { return CallerScreen(bo.n).RowText(24).starts_with("One cheer a frame"); }))
      << CallerScreen(bo.n).RowText(24);
  ASSERT_TRUE(SameAsBowler(bo)) << "row 24 is the bowler's again once the notice is gone";

  // W at the approach: both watchers are sent back to their lists, and nobody may watch again.
  bowler.n.Type("w");
  ASSERT_TRUE(BowlerRow(22, "Bowling alone this visit")) << CallerScreen(bowler.n).RowText(22);
  ASSERT_TRUE(SeesText(al, "the bowler asked to bowl alone")) << al.n.door().ScreenText();
  ASSERT_TRUE(SeesText(bo, "the bowler asked to bowl alone")) << bo.n.door().ScreenText();
  al.n.Type("r");
  ASSERT_TRUE(SeesText(al, "bowls alone this visit")) << al.n.door().ScreenText();
  al.n.Type("a");
  EXPECT_TRUE(SeesText(al, "Node 1: the bowler bowls alone this visit.")) << al.n.door().ScreenText();
  // Back to the menu, and on with the visit.
  al.n.Type("x");
  EXPECT_TRUE(SeesText(al, "Make Selection"));
  EXPECT_GE(al.n.HangUp(), 0);
}

TEST_F(WatchE2E, HangUpsOnEitherSideAndTheBowlerLeavingEndOnlyTheWatch) {
  ToPlacement();
  ASSERT_FALSE(HasFatalFailure());
  Watch(al, "Zed");
  ASSERT_FALSE(HasFatalFailure());
  Watch(bo, "Zed");
  ASSERT_FALSE(HasFatalFailure());
  ASSERT_TRUE(BowlerRow(22, "Watched by 2"));

  // A watcher hangs up mid-watch: its door ends, the bowler bowls on with one watcher.
  EXPECT_GE(bo.n.HangUp(), 0) << "the watcher's door ends";
  ASSERT_TRUE(BowlerRow(22, "Watched by 1")) << CallerScreen(bowler.n).RowText(22);
  const std::string marks = bowler.n.door().Row(3);
  bowler.n.Type("5");
  ASSERT_TRUE(
      Until([&] { return bowler.n.door().Row(3) != marks && bowler.n.door().screen().At(22, 11).glyph == 'O'; }));
  ASSERT_TRUE(SameAsBowler(al)) << Differences(CallerScreen(al.n), CallerScreen(bowler.n));

  // The bowler quits mid-watch: the watcher is told why and is back at the list.
  bowler.n.Type("q");
  ASSERT_TRUE(BowlerRow(8, "Are you Sure"));
  bowler.n.Type("y");
  EXPECT_GE(bowler.n.TimeToExit(10000), 0);
  ASSERT_TRUE(SeesText(al, "Node 1: the caller left the game.")) << al.n.door().ScreenText();
  al.n.Type("r");
  ASSERT_TRUE(SeesText(al, "Nobody bowls on another node now.")) << al.n.door().ScreenText();

  // A bowler who hangs up mid-watch: the same, with the reason.
  Node again;
  again.number = 1;
  again.n.door().ShareDirectoryOf(bowler.n.door());
  extra = &again;
  ASSERT_TRUE(again.Start());
  ASSERT_TRUE(SeesText(again, "Make Selection")) << again.n.door().ScreenText();
  al.n.Type("r");
  ASSERT_TRUE(SeesText(al, "Node 1   Zed")) << al.n.door().ScreenText();
  al.n.Type("a");
  ASSERT_TRUE(Until([&] { return Differences(CallerScreen(al.n), CallerScreen(again.n)).empty(); }))
      << Differences(CallerScreen(al.n), CallerScreen(again.n));
  EXPECT_GE(again.n.HangUp(), 0);
  EXPECT_TRUE(SeesText(al, "Node 1: the caller hung up.")) << al.n.door().ScreenText();
}

// What each side draws keeps out of the other's way: the watcher's cursor stays in the cheer
// being typed while the bowler's ball rolls; the bowler's commentary toggle does not leave half
// a cheer behind; a sysop's chat (from lnrmon, beside the watcher) keeps the panel's note out
// of its rows and is not shown to the watcher, who gets the lane back after it; the note goes
// with the last ball.
TEST_F(WatchE2E, TheWatchersAndTheBowlersTextsKeepOutOfEachOthersRows) {
  ToPlacement();
  ASSERT_FALSE(HasFatalFailure());
  Watch(al, "Zed");
  ASSERT_FALSE(HasFatalFailure());
  ASSERT_TRUE(BowlerRow(22, "Watched by 1"));

  al.n.Type("c");
  ASSERT_TRUE(Until([&] { return CallerScreen(al.n).RowText(24).starts_with("Cheer: "); }));
  al.n.Type("Keep your eye on the pins and roll it true");
  ASSERT_TRUE(Until([&] { return CallerScreen(al.n).RowText(24).find("roll it true") != std::string::npos; }));
  ASSERT_TRUE(Bowl()) << bowler.n.door().ScreenText();
  ASSERT_TRUE(Until([&] { return CallerScreen(al.n).RowText(3) == CallerScreen(bowler.n).RowText(3); }));
  Until([] { return false; }, 300);
  const Screen typing = CallerScreen(al.n);
  EXPECT_EQ(typing.cursorRow, 24) << "the cursor stays in the cheer while the ball rolls";
  EXPECT_EQ(typing.cursorCol, 8 + 42);
  al.n.Type("\r");
  ASSERT_TRUE(BowlerRow(7, "Al cheers:")) << CallerScreen(bowler.n).RowText(7);
  ASSERT_TRUE(BowlerRow(8, "Keep your eye on the pins"));

  // The commentary's toggle is written over the box and wiped: the cheer comes back whole.
  bowler.n.Type("c");
  ASSERT_TRUE(BowlerRow(8, "Comments are now"));
  ASSERT_TRUE(Until([&] { return CallerScreen(bowler.n).RowText(8).substr(49, 28) == "Keep your eye on the pins   "; }))
      << CallerScreen(bowler.n).RowText(8);
  ASSERT_TRUE(SameAsBowler(al)) << Differences(CallerScreen(al.n), CallerScreen(bowler.n));

  // The sysop chats from lnrmon while Al watches: the chat's rows are the chat's.
  PtyDoor mon;
  sysop = &mon;
  ASSERT_TRUE(mon.Start({"-d", bowler.n.door().Dir(), "-n", "1"}, BinaryPath("lnrmon")));
  ASSERT_TRUE(Until([&] { return mon.Row(22).find("Watched by 1") != std::string::npos; })) << mon.ScreenText();
  const Screen beforeChat = CallerScreen(al.n);
  const size_t chatFrom = al.n.Received().size();
  mon.Type("\x1bOQ");  // F2
  ASSERT_TRUE(BowlerRow(19, "The Pin Boy wants to chat with you."));
  mon.Type("meet me at the desk");
  ASSERT_TRUE(Until([&] { return bowler.n.door().ScreenText().find("meet me at the desk") != std::string::npos; }));
  ASSERT_TRUE(Until([&] { return mon.ScreenText().find("meet me at the desk") != std::string::npos; }))
      << "the sysop's monitor sees the chat\n"
      << mon.ScreenText();
  Until([] { return false; }, 1500);
  EXPECT_EQ(CallerScreen(bowler.n).RowText(22).find("Watched by"), std::string::npos)
      << CallerScreen(bowler.n).RowText(22);
  // The chat is the sysop's and the bowler's: the watcher keeps the lane as it was, told why.
  const Screen held = CallerScreen(al.n);
  EXPECT_NE(held.RowText(24).find("The bowler is talking with the sysop."), std::string::npos) << held.RowText(24);
  for (int row = 1; row <= 23; ++row) EXPECT_EQ(held.RowText(row), beforeChat.RowText(row)) << row;
  EXPECT_EQ(al.n.Received().find("meet me", chatFrom), std::string::npos);
  EXPECT_EQ(al.n.Received().find("Pin Boy", chatFrom), std::string::npos);
  mon.Type("\x1b");
  ASSERT_TRUE(Until([&] { return CallerScreen(bowler.n).RowText(19).find("Pin Boy") == std::string::npos; }));
  ASSERT_TRUE(BowlerRow(22, "Watched by 1")) << "the note is back with the lane";
  ASSERT_TRUE(SameAsBowler(al)) << Differences(CallerScreen(al.n), CallerScreen(bowler.n));
  mon.Type("\x1d");  // back to lnrmon's list; the caller bowls on
  ASSERT_TRUE(Until([&] { return mon.ScreenText().find("Watched by") == std::string::npos; })) << mon.ScreenText();
  sysop = nullptr;

  // The last ball: W does nothing after it, and the note goes.
  for (int ball = 0; ball < 21 && bowler.n.door().Row(10).find("Press") == std::string::npos; ++ball)
    ASSERT_TRUE(Bowl()) << "ball " << ball << "\n" << bowler.n.door().ScreenText();
  ASSERT_TRUE(BowlerRow(10, "Press [Enter]"));
  EXPECT_EQ(CallerScreen(bowler.n).RowText(22).find("Watched by"), std::string::npos)
      << CallerScreen(bowler.n).RowText(22);
  EXPECT_TRUE(SameAsBowler(al)) << Differences(CallerScreen(al.n), CallerScreen(bowler.n));
}

// A cheer belongs to the frame it was sent in: one sent while the bowler is at the menu is
// not shown at their next approach; one sent in the frame is.
TEST_F(WatchE2E, ACheerSentAwayFromTheLaneIsNeverShownLater) {
  ASSERT_TRUE(bowler.Start());
  ASSERT_TRUE(bowler.n.WaitForText("Make Selection")) << bowler.n.door().ScreenText();
  Watch(al, "Zed");
  ASSERT_FALSE(HasFatalFailure());
  al.n.Type("c");
  ASSERT_TRUE(Until([&] { return CallerScreen(al.n).RowText(24).starts_with("Cheer: "); }));
  al.n.Type("Hello from the menu\r");
  ASSERT_TRUE(Until([&] { return CallerScreen(al.n).RowText(24).starts_with("Cheer sent."); }))
      << CallerScreen(al.n).RowText(24);
  Until([] { return false; }, 500);
  bowler.n.Type("s");
  ASSERT_TRUE(bowler.n.WaitForText("Player Information")) << bowler.n.door().ScreenText();
  ASSERT_TRUE(Until([&] { return bowler.n.door().screen().At(22, 11).glyph == 'O'; }));
  ASSERT_TRUE(BowlerRow(22, "Watched by 1"));
  Until([] { return false; }, 1500);
  EXPECT_EQ(bowler.n.door().ScreenText().find("Hello from the menu"), std::string::npos)
      << bowler.n.door().ScreenText();
  // In the frame, a cheer shows.
  ASSERT_TRUE(Until([&] { return !CallerScreen(al.n).RowText(24).starts_with("Cheer sent."); }));
  al.n.Type("c");
  ASSERT_TRUE(Until([&] { return CallerScreen(al.n).RowText(24).starts_with("Cheer: "); }));
  al.n.Type("Now roll it\r");
  EXPECT_TRUE(BowlerRow(8, "Now roll it")) << CallerScreen(bowler.n).RowText(8);
}

// Two callers asking for the list at the same moment each see the other, not "does not answer".
TEST_F(WatchE2E, TwoListsAskedAtOnceSeeEachOther) {
  ToPlacement();
  ASSERT_FALSE(HasFatalFailure());
  for (Node* w : {&al, &bo}) {
    ASSERT_TRUE(w->Start());
    ASSERT_TRUE(SeesText(*w, "[W]atch a Game in Progress")) << w->n.door().ScreenText();
  }
  for (int round = 0; round < 2; ++round) {
    al.n.Type(round == 0 ? "w" : "r");
    bo.n.Type(round == 0 ? "w" : "r");
    ASSERT_TRUE(SeesText(al, "Node 1   Zed")) << al.n.door().ScreenText();
    ASSERT_TRUE(SeesText(bo, "Node 1   Zed")) << bo.n.door().ScreenText();
    Until([] { return false; }, 800);
    EXPECT_NE(al.n.door().ScreenText().find("Node 3   Bo"), std::string::npos) << al.n.door().ScreenText();
    EXPECT_NE(bo.n.door().ScreenText().find("Node 2   Al"), std::string::npos) << bo.n.door().ScreenText();
  }
}

// Whether bytes are whole UTF-8 (no CP437 byte let through as it is).
bool WholeUtf8(std::string_view bytes) {
  for (size_t i = 0; i < bytes.size();) {
    const auto b = static_cast<unsigned char>(bytes[i]);
    const size_t len = b < 0x80 ? 1 : (b & 0xE0) == 0xC0 ? 2 : (b & 0xF0) == 0xE0 ? 3 : (b & 0xF8) == 0xF0 ? 4 : 0;
    if (len == 0 || i + len > bytes.size()) return false;
    for (size_t k = 1; k < len; ++k)
      if ((static_cast<unsigned char>(bytes[i + k]) & 0xC0) != 0x80) return false;
    i += len;
  }
  return true;
}

TEST_F(WatchE2E, AUtf8WatcherSeesTheLanesInUtf8) {
  ToPlacement();
  ASSERT_FALSE(HasFatalFailure());
  bowler.n.WriteFile("LNROLL2.CTL",
                     "SYSOPFIRST Demo\r\nBBSNAME Lanes\r\nBBSTYPE DOORSYS\r\nCHARSET UTF8\r\nGAMES 3\r\n");
  al.args = {"/M2"};
  ASSERT_TRUE(al.Start());
  ASSERT_TRUE(SeesText(al, "[W]atch")) << al.n.door().ScreenText();
  al.n.Type("w");
  ASSERT_TRUE(SeesText(al, "Node 1   Zed")) << al.n.door().ScreenText();
  const size_t from = al.n.Received().size();
  al.n.Type("a");
  // The watcher's own screen (its sysop's terminal shows it) is the bowler's, and what went to
  // the watcher's line is UTF-8 throughout: the lane's double lines as U+2550.
  ASSERT_TRUE(Until([&] {
    for (int row = 1; row <= 24; ++row)
      if (al.n.door().Row(row) != bowler.n.door().Row(row)) return false;
    return true;
  })) << al.n.door().ScreenText()
      << "\n"
      << bowler.n.door().ScreenText();
  const std::string sent = al.n.Received().substr(from);
  EXPECT_NE(sent.find("\xE2\x95\x90"), std::string::npos);
  EXPECT_TRUE(WholeUtf8(sent));
}

TEST_F(WatchE2E, APlainTextCallerIsToldWhyAndWatchingOffHidesTheKey) {
  bowler.n.WriteFile("node2/DOOR.SYS", test::DoorSys({.name = "Al Bundy", .graphics = "NG"}));
  ASSERT_TRUE(al.Start());
  ASSERT_TRUE(SeesText(al, "Can you see these colors?")) << al.n.door().ScreenText();
  al.n.Type("y");
  ASSERT_TRUE(SeesText(al, "[W]atch")) << al.n.door().ScreenText();
  al.n.Type("w");
  EXPECT_TRUE(SeesText(al, "Watching needs ANSI: your terminal is plain text.")) << al.n.door().ScreenText();
  al.n.Type("x");
  ASSERT_TRUE(SeesText(al, "Make Selection"));
  EXPECT_GE(al.n.HangUp(), 0);

  // WATCHING OFF: no entry on the menu, W does nothing, and other nodes cannot watch this one.
  bowler.n.WriteFile(
      "LNROLL1.CTL",
      "SYSOPFIRST Demo\r\nBBSNAME Lanes\r\nBBSTYPE DOORSYS\r\nCHARSET CP437\r\nGAMES 3\r\nWATCHING OFF\r\n");
  bowler.args = {"/M1"};
  ASSERT_TRUE(bowler.Start());
  ASSERT_TRUE(bowler.n.WaitForText("Make Selection")) << bowler.n.door().ScreenText();
  EXPECT_EQ(bowler.n.door().ScreenText().find("[W]atch"), std::string::npos) << bowler.n.door().ScreenText();
  bowler.n.Type("w");
  bowler.n.Type("s");
  ASSERT_TRUE(bowler.n.WaitForText("Player Information")) << "W did nothing, S started the game\n"
                                                          << bowler.n.door().ScreenText();
  // Nor does W at the lane: there is nobody to shut out.
  ASSERT_TRUE(bowler.n.WaitUntil([&] { return bowler.n.door().screen().At(22, 11).glyph == 'O'; }, 10000));
  bowler.n.Type("w");
  bowler.n.Type("4");
  ASSERT_TRUE(bowler.n.WaitUntil([&] { return bowler.n.door().screen().At(22, 10).glyph == 'O'; }, 10000));
  Until([] { return false; }, 300);
  EXPECT_EQ(bowler.n.door().Row(22).find("alone"), std::string::npos) << bowler.n.door().Row(22);
  ASSERT_TRUE(bo.Start());
  ASSERT_TRUE(SeesText(bo, "[W]atch"));
  bo.n.Type("w");
  EXPECT_TRUE(SeesText(bo, "Node 1   watching is off on this board")) << bo.n.door().ScreenText();
}

}  // namespace
}  // namespace lnr::e2e
