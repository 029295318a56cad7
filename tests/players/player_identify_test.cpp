/*
 * Runs IdentifyPlayer against a scratch player file and checks the screen, the player index and
 * the records left on disk. Each test sets the configuration, any existing records and the typed
 * keys before Run, because a screen that waits for further keys fails the test. Run gives -1 when
 * the screen returns normally instead of ending the door.
 */
#include "players/player_identify.h"

#include "screen_fixture.h"

namespace lnr {
namespace {

using test::PlayersScreen;

PlayerRecord Named(const char* name, const char* alias) {
  PlayerRecord r;
  r.Name = name;
  r.Alias = alias;
  return r;
}

class Identify : public PlayersScreen {};

TEST_F(Identify, FirstCallerOfTheMonthChoosesAnAliasAndCreatesTheFile) {
  Config().AliasAllowed = true;
  Config().GamesPerDay = "3";
  line.Type("xy\r");  // x is ignored; an empty alias is refused
  line.Type("Strike\r");
  ASSERT_EQ(Run(IdentifyPlayer), -1);
  // The trailing blanks pad this to 43 columns, the length of the alias-in-use message shown at
  // the same place.
  EXPECT_EQ(At(7, 20, 43), "Duh! Try typing something in this time!    ");
  EXPECT_EQ(At(9, 20, 35), std::string(35, ' '));
  EXPECT_EQ(At(10, 20, 17), "Enter your alias.");
  EXPECT_EQ(AttrAt(10, 20), MakeAttr(4, 7));
  EXPECT_EQ(LocalConsole().screen.Text().find("Welcome back!"), std::string::npos);
  EXPECT_EQ(PlayerIndex(), 0);
  EXPECT_TRUE(NewPlayerFileCreated());
  auto players = ReadPlayers();
  ASSERT_EQ(players.size(), 1u);
  EXPECT_EQ(players[0].Name, "John Doe");
  EXPECT_EQ(players[0].Alias, "Strike");
  // Index 30 is day 31, so the daily allowance of 3 reaches the end of the month's table.
  EXPECT_EQ(players[0].GamesLeft[30], 3);
}

TEST_F(Identify, ReturningCallerInOtherLetterCaseIsWelcomedBackAtTheLastMatch) {
  // Records 0 and 2 both match John Doe when letter case is ignored; the later one must win.
  WritePlayers({Named("JOHN DOE", ""), Named("Ann Other", ""), Named("john doe", "")});
  ASSERT_EQ(Run(IdentifyPlayer), -1);
  EXPECT_EQ(PlayerIndex(), 2);
  EXPECT_EQ(At(9, 36, 13), "Welcome back!");
  EXPECT_EQ(AttrAt(9, 36), MakeAttr(1, 7));
  EXPECT_EQ(ReadPlayers().size(), 3u);
}

TEST_F(Identify, NewCallerInAnExistingFileIsAppendedAndAnAliasInUseIsRefused) {
  Config().AliasAllowed = true;
  WritePlayers({Named("Ann Other", "Ace")});
  // Y accepts the alias question, Ace is refused as an exact duplicate, then ACE passes.
  line.Type("YAce\rACE\r");
  ASSERT_EQ(Run(IdentifyPlayer), -1);
  EXPECT_EQ(At(7, 20, 43), "Name is already in use, try something else!");
  EXPECT_EQ(PlayerIndex(), 1);
  EXPECT_FALSE(NewPlayerFileCreated());
  auto players = ReadPlayers();
  ASSERT_EQ(players.size(), 2u);
  EXPECT_EQ(players[1].Alias, "ACE");  // aliases differ in letter case
  EXPECT_EQ(LocalConsole().screen.Text().find("Welcome back!"), std::string::npos);
}

TEST_F(Identify, AliasesOffTakeTheFullNameWithoutAsking) {
  Config().AliasAllowed = false;
  Caller().FirstName = "Johnathan";
  Caller().LastName = "Doeberg";
  // No keys are queued, so an alias question here would make Run return -2.
  ASSERT_EQ(Run(IdentifyPlayer), -1);
  auto players = ReadPlayers();
  ASSERT_EQ(players.size(), 1u);
  // The 17 characters of Johnathan Doeberg are cut to 15.
  EXPECT_EQ(players[0].Alias, "Johnathan Doebe");
  CurrentPlayer() = players[0];
  EXPECT_EQ(DisplayName(), "Johnathan");
  Config().AliasAllowed = true;
  EXPECT_EQ(DisplayName(), "Johnathan Doebe");
}

TEST_F(Identify, AnAliasOfFifteenCharactersIsTakenWhole) {
  Config().AliasAllowed = true;
  line.Type("y123456789012345\r");
  ASSERT_EQ(Run(IdentifyPlayer), -1);
  EXPECT_EQ(ReadPlayers()[0].Alias, "123456789012345");
}

}  // namespace
}  // namespace lnr
