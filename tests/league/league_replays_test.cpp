// The league's best games on the standings' Replays: O there lists each board's best game of
// the month with the board's name, best first, in pages; a letter and a pace bowl it.
#include "league/league_replays.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "players/replay_menu.h"
#include "players/screen_fixture.h"
#include "support/league_calls_lent.h"
#include "support/replay_bowler_lent.h"

namespace lnr {
namespace {

constexpr char kKey[] = "league key";
const LeagueSigner kSelf{{2, 250, 18, 0}, kKey};

std::string Record(const std::string& owner, int score) {
  GameRecord r;
  r.owner = r.shown = owner;
  r.score = static_cast<int16_t>(score);
  r.year = 2026;
  r.month = 3;
  r.day = 14;
  r.hour = 9;
  r.minute = 5;
  r.Balls = {{7, 3, {{' ', 0}}}};
  return EncodeGameRecord(r);
}

class LeagueReplaysScreen : public test::PlayersScreen {
 protected:
  void SetUp() override {
    PlayersScreen::SetUp();
    Config().league = "Pin Masters";
    Config().leagueKey = kKey;
    Config().leagueAddr = "2:250/18";
  }
  test::LeagueCallsLent lent;
  test::ReplayBowlerLent bowler;
  const std::vector<test::ReplayBowlerLent::Call>& asked = test::ReplayBowlerLent::Calls();
};

TEST_F(LeagueReplaysScreen, EachBoardsBestGameWithItsBoardBestFirstInPages) {
  std::vector<LeagueGame> games;
  for (int n = 1; n <= 14; ++n)
    games.push_back({{2, 250, n, 0}, "Board " + std::to_string(n), Record("Bowler " + std::to_string(n), 100 + n)});
  games.push_back({{2, 250, 30, 0}, "Tied Lanes", Record("Tie", 114)});  // ties 14: the lower address first
  games.push_back({{2, 250, 31, 0}, "Bad Record", std::string(30, '\x01')});
  ASSERT_TRUE(WriteLeagueGamesFile(LeagueGames{"2026-03", 3, games}, kSelf));
  // The second game at twice the pace, the next page, its first game at four times, back.
  line.Type("B2\rNA4\rX");
  ASSERT_EQ(Run([] { LeagueReplays(); }), -1);
  ASSERT_EQ(asked.size(), 2u);
  EXPECT_EQ(asked[0].owner, "Tie");
  EXPECT_EQ(asked[0].faster, 2);
  EXPECT_EQ(asked[1].owner, "Bowler 3");
  EXPECT_EQ(asked[1].faster, 4);
  // The second page is the last drawn.
  EXPECT_EQ(At(2, 22, 31), "\xC4\xC4\xCD The League's Best Games \xCD\xC4\xC4");
  EXPECT_EQ(At(3, 22, 41), "Each board's best game of 2026-03, page 2");
  EXPECT_EQ(At(6, 5, 67), "[A]  103    Bowler 3              Board 3               03-14 09:05");
  EXPECT_EQ(At(8, 5, 3), "[C]");
  EXPECT_EQ(At(9, 5, 3), "   ") << "fifteen games taken, the bad record left out";
  EXPECT_EQ(At(20, 10, 53), "Pick a game, [N] for the next page, or [X] to go back");

  line.Type("X");
  ASSERT_EQ(Run([] { LeagueReplays(); }), -1);
  EXPECT_EQ(At(6, 10, 40), "114    Bowler 14             Board 14   ");
  EXPECT_EQ(At(7, 10, 40), "114    Tie                   Tied Lanes ");
  EXPECT_EQ(At(17, 5, 3), "[L]");
}

TEST_F(LeagueReplaysScreen, TheStandingsReplaysOfferItOnlyWithALeague) {
  line.Type("X");
  ASSERT_EQ(Run([] { LeagueReplays(); }), -1);
  EXPECT_EQ(At(6, 10, 45), "No board's game has come from the league yet.");
  EXPECT_EQ(At(20, 10, 20), "Press [X] to go back");

  static int shown = 0;
  shown = 0;
  LeagueCalls().replays = [] { ++shown; };
  line.Type("OX");
  ASSERT_EQ(Run([] { ReplaysMenu(); }), -1);
  EXPECT_EQ(shown, 1);
  EXPECT_EQ(At(22, 10, 59), "[O] The league's best games: each board's best of the month");
  EXPECT_EQ(AttrAt(22, 11), MakeAttr(14, 0));
  Config().league.clear();
  line.Type("OX");
  ASSERT_EQ(Run([] { ReplaysMenu(); }), -1);
  EXPECT_EQ(shown, 1) << "O is no key without a league";
  EXPECT_EQ(At(22, 10, 59), std::string(59, ' '));
}

}  // namespace
}  // namespace lnr
