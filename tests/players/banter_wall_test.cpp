/*
 * Runs whole banter sessions: a test queues the caller's keys and the random draws, calls
 * RunBanter, then compares LNROLL.MSG or the local screen with what is expected. Keys and draws
 * are used up in order, so both must be queued before the run and match the sequence of prompts.
 * The concurrency test instead calls PostBanterLine from forked processes that share one wall
 * file.
 */
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <deque>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "door/door_config.h"
#include "door/door_fixture.h"
#include "door/supervision.h"
#include "players/banter.h"
#include "players/player_record.h"
#include "support/golden_screen.h"
#include "support/scratch_dir.h"

namespace lnr {
namespace {

class ScriptedRandom final : public Random {
 public:
  void Seed(uint32_t) override {}
  // With no draws queued the answer is 0, so a test that sets none gets colour "1"; the modulo
  // keeps a scripted draw within the range asked for.
  int Next(int n) override {
    if (draws.empty() || n <= 0) return 0;
    int d = draws.front();
    draws.pop_front();
    return d % n;
  }
  std::deque<int> draws;
};

std::string ReadFile(const std::string& path) { return test::ReadBytes(path); }

// A banter session in a scratch directory, the player "ZED" typing on the caller's line.
class BanterTest : public test::DoorFixture {
 protected:
  void SetUp() override {
    DoorFixture::SetUp();
    SetDoorRandom(&random);
    Caller().FirstName = "ZED";
    // With aliases off, a posted line carries FirstName.
    Config().AliasAllowed = false;
    Session().AnsiCaller = true;
    Session().LocalAnsiActive = true;
  }
  void TearDown() override {
    // The door holds a pointer to this fixture's member, so it is withdrawn before the fixture is
    // destroyed.
    SetDoorRandom(nullptr);
    DoorFixture::TearDown();
  }
  void WriteWall(const std::string& text) { test::WriteBytes("LNROLL.MSG", text); }

  test::ScratchDir dir;
  ScriptedRandom random;
};

TEST_F(BanterTest, MissingFilesAreCreatedAndAPostAddsTheSecondLine) {
  // Y accepts the question, the text up to Enter is the remark, and x answers the closing prompt.
  line.Type("Yhi all\rx");
  random.draws = {3, 1};  // colour code "4", then the closing prompt's form B
  RunBanter();
  EXPECT_EQ(ReadFile("CENSOR.DAT"), "FUCK\r\nSHIT\r\nCUNT\r\n");
  EXPECT_EQ(ReadFile("LNROLL.MSG"), "`9Pinboy: `2Hey, where did all the bowlers go?\r\n`%ZED: `4hi all\r\n");
}

TEST_F(BanterTest, WallShowsHeaderBordersAndLinesWithoutTheirCodes) {
  line.Type("n");
  RunBanter();
  const Screen& s = LocalScreen();
  // substr counts from 0 but At from 1, so index 25 is column 26; the 28-character title stands in
  // the middle of 80 columns.
  EXPECT_EQ(s.RowText(1).substr(25, 28), " Bowlers Online Banter 1.01 ");
  EXPECT_EQ(s.At(1, 1).glyph, 0xC4);
  EXPECT_EQ(s.At(2, 1).glyph, 0xD5);
  EXPECT_EQ(s.At(2, 80).glyph, 0xB8);
  EXPECT_EQ(s.RowText(3).substr(0, 45), " Pinboy: Hey, where did all the bowlers go?  ");
  EXPECT_EQ(s.At(3, 2).attr & 0x0F, 9);   // "Pinboy: " light blue
  EXPECT_EQ(s.At(3, 10).attr & 0x0F, 2);  // the remark green
  EXPECT_EQ(s.At(4, 1).glyph, 0xD4);
  EXPECT_EQ(s.RowText(5).substr(1, 35), "Would you like to add a line? [y/N]");
  EXPECT_EQ(s.At(5, 2).attr & 0x0F, 15);  // W
  EXPECT_EQ(s.At(5, 3).attr & 0x0F, 9);   // o
  EXPECT_EQ(ReadFile("LNROLL.MSG"), "`9Pinboy: `2Hey, where did all the bowlers go?\r\n");
}

TEST_F(BanterTest, EnterAtTheQuestionPostsNothing) {
  line.Type("\r");
  RunBanter();
  EXPECT_TRUE(line.input.empty());
  EXPECT_EQ(ReadFile("LNROLL.MSG"), "`9Pinboy: `2Hey, where did all the bowlers go?\r\n");
}

TEST_F(BanterTest, AFullWallDropsItsOldestLine) {
  std::string wall;
  for (int i = 1; i <= 16; ++i) wall += "line" + std::to_string(i) + "\r\n";
  WriteWall(wall);
  line.Type("Ynew one\rx");
  // Draw 13 is the last colour code, '$'.
  random.draws = {13, 0};
  RunBanter();
  std::string expect;
  for (int i = 2; i <= 16; ++i) expect += "line" + std::to_string(i) + "\r\n";
  expect += "`%ZED: `$new one\r\n";
  EXPECT_EQ(ReadFile("LNROLL.MSG"), expect);
}

TEST_F(BanterTest, ACensoredLineIsReplacedByABystander) {
  // A censored remark brings an extra notice prompt, hence a second x and four draws where a clean
  // post takes two.
  line.Type("Ywhat a bullshitter\rxx");
  random.draws = {0, 0, 2, 0};  // notice prompt form, colour "1", the old man, closing form
  RunBanter();
  EXPECT_EQ(ReadFile("LNROLL.MSG"),
            "`9Pinboy: `2Hey, where did all the bowlers go?\r\n"
            "`%Old man: `1Foul mouthed people like ZED are scum!\r\n");
}

TEST_F(BanterTest, ALongRemarkIsStoredCutToEightyCharacters) {
  Caller().FirstName = std::string(20, 'Q');
  line.Type("Y" + std::string(60, 'a') + "\rx");
  RunBanter();
  std::string file = ReadFile("LNROLL.MSG");
  // Skips the Pinboy line that a new wall starts with, leaving only the post.
  std::string posted = file.substr(file.find("\r\n") + 2);
  // The name and codes take 26 of the eighty characters, so 54 of the 60 typed remain; the line
  // end is not counted.
  EXPECT_EQ(posted, "`%" + std::string(20, 'Q') + ": `1" + std::string(54, 'a') + "\r\n");
}

TEST_F(BanterTest, EscapeSequencesInAHandEditedWallAreShownAsDots) {
  WriteWall("`4evil\x1B[2J line\r\n");
  line.Type("n");
  RunBanter();
  EXPECT_EQ(LocalScreen().RowText(3).substr(0, 16), " evil.[2J line  ");
}

}  // namespace
}  // namespace lnr

namespace lnr {
namespace {

TEST_F(BanterTest, PostsFromManyNodesAtOnceLoseNoLine) {
  // One line and eight posts make nine, below the limit of sixteen, so a missing line was lost and
  // not pushed out.
  WriteWall("first\r\n");
  constexpr int kNodes = 8;
  std::vector<pid_t> kids;
  for (int n = 0; n < kNodes; ++n) {
    pid_t pid = ::fork();
    // The child leaves through _exit, which skips destructors and the test's teardown; otherwise
    // it could clean up the scratch directory its siblings and parent still use.
    if (pid == 0) {
      PostBanterLine("node" + std::to_string(n));
      ::_exit(0);
    }
    kids.push_back(pid);
  }
  // All children are waited for before the file is read, so no post is still under way.
  for (pid_t pid : kids) {
    int status = 0;
    ::waitpid(pid, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  }
  std::string file = ReadFile("LNROLL.MSG");
  EXPECT_EQ(file.rfind("first\r\n", 0), 0u);
  // The nodes finish in no fixed order, so each line is looked for by itself.
  for (int n = 0; n < kNodes; ++n) EXPECT_NE(file.find("node" + std::to_string(n) + "\r\n"), std::string::npos) << n;
}

// The wall whole, every cell's glyph and colour, as the next caller sees it after a post.
TEST_F(BanterTest, WallMatchesItsGolden) {
  WriteWall("`9Pinboy: `2Hey, where did all the bowlers go?\r\n`%ANN: `4Strike!\r\n`@BOB: `#nice `$one\r\n");
  line.Type("Yhi all\rx");
  random.draws = {3, 1};  // colour code "4", then the closing prompt's form B
  RunBanter();
  // The second visit declines to post, so the screen compared shows the wall of four lines with
  // ZED's post last.
  line.Type("n");
  RunBanter();
  EXPECT_TRUE(test::MatchesGolden(LocalScreen(), "players/golden/banter_wall.txt"));
}

}  // namespace
}  // namespace lnr
