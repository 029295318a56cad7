// The league's best games in its files: a board's game inside its signed packet, the hub's
// games section after a league file's signatures (read by this release, passed over as the
// release before reads it), the caps, records refused with a note, and LGBEST.DAT.
#include "league/league_games.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "league/league_format.h"
#include "players/replay_file.h"
#include "support/scratch_dir.h"

namespace lnr {
namespace {

constexpr char kKey[] = "pins and needles";
const LeagueSigner kHub{{2, 250, 1, 0}, "the hub's own key"};
const LeagueSigner kPalace{{2, 250, 17, 0}, kKey};

// A game of `balls` balls of `keys` keys each (the last the release), bowled in month.
GameRecord Game(const std::string& owner, int score, int month = 12, size_t balls = 12, size_t keys = 3) {
  GameRecord r;
  r.flags = kRecordStraightAllowed | kRecordCommentaryOn;
  r.score = static_cast<int16_t>(score);
  r.year = 2026;
  r.month = static_cast<uint8_t>(month);
  r.day = 24;
  r.hour = 10;
  r.minute = 15;
  r.owner = owner;
  r.shown = owner;
  for (size_t b = 0; b < balls; ++b) {
    RecordedBall ball{static_cast<uint32_t>(1000 + b), 7, {}};
    for (size_t k = 1; k < keys; ++k) ball.keys.push_back({k % 2 ? uint8_t('4') : uint8_t('6'), 3});
    ball.keys.push_back({' ', 9});
    r.Balls.push_back(ball);
  }
  return r;
}
std::string Bytes(const GameRecord& r) { return EncodeGameRecord(r); }

LeaguePacket Packet() {
  LeaguePacket p;
  p.league = "Pin Masters";
  p.board = "The Pin Palace";
  p.address = kPalace.address;
  p.month = "2026-12";
  p.sequence = 1798107300;
  p.players = {{"Ann Alley", "12-24-2026", 612, 200, 150, 3, 7, 9, 2, 55}};
  return p;
}

LeagueFile Table() {
  LeagueFile f;
  f.league = "Pin Masters";
  f.hub = kHub.address;
  f.month = "2026-12";
  f.sequence = 7;
  f.boards = {{kHub.address, "Hub Lanes", 3, "2026-12-24 10:15", {{"Hal Hub", "12-24-2026", 300, 200, 150, 2}}},
              {kPalace.address, "The Pin Palace", 9, "2026-12-24 10:16", {{"Ann Alley", "12-24-2026", 612, 200}}}};
  f.gamesSection = true;
  f.Games = {{kPalace.address, "The Pin Palace", Bytes(Game("Ann Alley", 212))},
             {kHub.address, "Hub Lanes", Bytes(Game("Hal Hub", 180))}};
  return f;
}

std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> out;
  for (size_t at = 0; at < text.size();) {
    size_t end = text.find("\r\n", at);
    out.push_back(text.substr(at, end - at));
    at = end + 2;
  }
  return out;
}

// A games section as any writer might make it, without the caps the encoder keeps.
std::string Section(const std::vector<LeagueGame>& games, const std::string& month = "2026-12", uint64_t seq = 7) {
  std::string body = "GAMES " + month + " " + std::to_string(seq) + " " + std::to_string(games.size()) + "\r\n";
  for (const LeagueGame& g : games) {
    body += "GAME " + FtnAddressText(g.address) + " " + std::to_string(g.record.size()) + " " + g.board + "\r\n";
    AppendGameLines(body, g.record);
  }
  return body + "GAMEMAC " + FtnAddressText(kPalace.address) + " " + LeagueHmac(kPalace.key, body) + "\r\n";
}

LeagueRead<LeagueGames> ReadSection(const std::string& text, std::vector<std::string>* notes = nullptr) {
  LeagueGamesReader in(kPalace);
  for (size_t at = 0; at < text.size();) {
    size_t end = text.find('\n', at) + 1;
    in.Line(std::string_view(text).substr(at, end - at));
    at = end;
  }
  return in.Finish(notes);
}

TEST(LeagueGames, APacketCarriesItsBestGameUnderItsSignature) {
  LeaguePacket p = Packet();
  p.game = Bytes(Game("Ann Alley", 212, 12, 21, 12));  // more than one G line
  ASSERT_GT(p.game.size(), kGameLineBytes);
  const std::string bytes = EncodeLeaguePacket(p, kKey);
  LeagueRead<LeaguePacket> read = DecodeLeaguePacket(bytes, kKey);
  ASSERT_TRUE(read.value) << read.error;
  EXPECT_EQ(*read.value, p);
  EXPECT_NE(bytes.find("\r\nGAME " + std::to_string(p.game.size()) + "\r\nG "), std::string::npos);
  EXPECT_LT(bytes.find("\r\nGAME "), bytes.find("\r\nEND\r\n")) << "inside the signed body";
  // Any byte of the game changed (here one hex digit of each of its lines) fails the signature.
  for (size_t at = bytes.find("\r\nG "); at != std::string::npos; at = bytes.find("\r\nG ", at + 1)) {
    std::string changed = bytes;
    char& digit = changed[at + 10];
    digit = digit == '0' ? '1' : '0';
    EXPECT_EQ(DecodeLeaguePacket(changed, kKey).error, "bad signature") << at;
  }
}

// A packet without a game is the one the release before writes and reads, byte for byte.
TEST(LeagueGames, APacketWithoutAGameIsTheOldFormAndStillReads) {
  const std::string body =
      "LNRLEAGUE PACKET 2\r\nLEAGUE Pin Masters\r\nBOARD The Pin Palace\r\nADDRESS 2:250/17\r\nMONTH 2026-12\r\n"
      "SEQUENCE 1798107300\r\nPLAYERS 1\r\nP 612 200 150 3 7 9 2 55 12-24-2026 Ann Alley\r\nEND\r\n";
  const std::string old = body + "HMAC " + LeagueHmac(kKey, body) + "\r\n";
  LeagueRead<LeaguePacket> read = DecodeLeaguePacket(old, kKey);
  ASSERT_TRUE(read.value) << read.error;
  EXPECT_TRUE(read.value->game.empty());
  EXPECT_EQ(EncodeLeaguePacket(Packet(), kKey), old);
}

TEST(LeagueGames, BadGameLinesRefuseThePacket) {
  const std::string head =
      "LNRLEAGUE PACKET 2\r\nLEAGUE Pin Masters\r\nBOARD The Pin Palace\r\nADDRESS 2:250/17\r\nMONTH 2026-12\r\n"
      "SEQUENCE 1798107300\r\nPLAYERS 0\r\n";
  struct Case {
    const char* lines;
    const char* error;
  } cases[] = {
      {"GAME 0\r\n", "bad game lines"},
      {"GAME 2\r\nG 0a\r\n", "bad game lines"},       // a byte short
      {"GAME 1\r\nG 0a0b\r\n", "bad game lines"},     // a byte over
      {"GAME 1\r\nG 0g\r\n", "bad game lines"},       // no hex
      {"GAME 1\r\nG 0A\r\n", "bad game lines"},       // upper case: not what a writer writes
      {"GAME 1\r\n", "bad game lines"},               // no G line
      {"GAME 99999\r\nG 00\r\n", "bad game lines"},   // longer than any record
      {"GAME 1\r\nG 00\r\nG 00\r\n", "extra lines"},  // a G line too many
      {"G 00\r\n", "extra lines"},                    // G lines with no GAME
      {"GAME 1\r\nG 00\r\nGAME 1\r\nG 00\r\n", "extra lines"},
  };
  for (const Case& c : cases) {
    const std::string body = head + c.lines + "END\r\n";
    EXPECT_EQ(DecodeLeaguePacket(body + "HMAC " + LeagueHmac(kKey, body) + "\r\n", kKey).error, c.error) << c.lines;
  }
}

TEST(LeagueGames, ALeagueFileCarriesTheGamesAfterEverySignatureLine) {
  const LeagueFile f = Table();
  const std::string bytes = EncodeLeagueFile(f, {kHub, kPalace});
  const std::vector<std::string> lines = Lines(bytes);
  size_t lastHmac = 0, firstGames = lines.size();
  for (size_t i = 0; i < lines.size(); ++i) {
    EXPECT_LE(lines[i].size(), 512u);
    if (lines[i].starts_with("HMAC ")) lastHmac = i;
    if (lines[i].starts_with("GAMES ") && firstGames == lines.size()) firstGames = i;
  }
  EXPECT_LT(lastHmac, firstGames) << bytes;
  EXPECT_EQ(lines[firstGames], "GAMES 2026-12 7 2");
  for (const LeagueSigner& reader : {kHub, kPalace}) {
    LeagueRead<LeagueFile> read = DecodeLeagueFile(bytes, reader);
    ASSERT_TRUE(read.value) << read.error;
    EXPECT_EQ(*read.value, f);
    EXPECT_TRUE(read.notes.empty());
  }
  // Checked as a member takes it: the section's lines copied as they came, no game held.
  std::string copied;
  LeagueFileStream check(
      kPalace, [](LeagueBoardEntry&&) {}, LeagueGamesUse::Check, [&](std::string_view l) { copied += l; });
  check.Feed(bytes);
  LeagueRead<LeagueFile> checked = check.Finish();
  ASSERT_TRUE(checked.value) << checked.error;
  EXPECT_TRUE(checked.value->gamesSection);
  EXPECT_TRUE(checked.value->Games.empty());
  EXPECT_EQ(copied, bytes.substr(bytes.find("GAMES ")));
  // Read as the release before reads it: the same table, the section never looked at.
  std::vector<LeagueBoardEntry> boards;
  LeagueFileStream before(kPalace, [&](LeagueBoardEntry&& b) { boards.push_back(std::move(b)); });
  before.Feed(bytes);
  LeagueRead<LeagueFile> old = before.Finish();
  ASSERT_TRUE(old.value) << old.error;
  EXPECT_FALSE(old.value->gamesSection);
  EXPECT_TRUE(old.value->Games.empty());
  EXPECT_EQ(boards, f.boards);
  // A file of the release before (no section) reads with none.
  LeagueFile plain = f;
  plain.gamesSection = false;
  LeagueRead<LeagueFile> none = DecodeLeagueFile(EncodeLeagueFile(plain, {kPalace}), kPalace);
  ASSERT_TRUE(none.value);
  EXPECT_FALSE(none.value->gamesSection);
  EXPECT_TRUE(none.value->Games.empty());
}

// A line longer than any a league file holds, after the signatures as anywhere, refuses it
// as such however the pieces it is read in fall (after the signatures it used to pass when it
// came whole; in the body, read in pieces, it was called a bad signature).
TEST(LeagueGames, AnOverlongLineRefusesTheFileHoweverThePiecesFall) {
  const std::string bytes = EncodeLeagueFile(Table(), {kHub, kPalace});
  // And one in the body, signed whole: a read in pieces must not call it a bad signature.
  std::string body = bytes.substr(0, bytes.find("\r\nEND\r\n") + 7);
  body.replace(body.find("WINNERNAME "), 11, "WINNERNAME " + std::string(600, 'Z'));
  const std::string longInBody = body + "HMAC 2:250/17 " + LeagueHmac(kKey, body) + "\r\n";
  for (const std::string& file : {bytes + "GAMES " + std::string(600, '1') + "\r\n",
                                  bytes + "HMAC " + std::string(600, 'f') + "\r\n", longInBody}) {
    EXPECT_EQ(DecodeLeagueFile(file, kPalace).error, "line too long");
    for (size_t piece : {7u, 300u, 4096u}) {
      LeagueFileStream in(kPalace, [](LeagueBoardEntry&&) {});
      for (size_t at = 0; at < file.size(); at += piece) in.Feed(std::string_view(file).substr(at, piece));
      EXPECT_EQ(in.Finish().error, "line too long") << piece;
    }
  }
}

// The table is good whatever became of the section: games that do not verify are left out,
// noted for the log.
TEST(LeagueGames, AGamesSectionThatFailsLeavesTheTableGood) {
  const std::string bytes = EncodeLeagueFile(Table(), {kHub, kPalace});
  const size_t games = bytes.find("GAMES ");
  struct Case {
    const char* what;
    std::string bytes;
    const char* note;
  } cases[] = {
      {"a byte of a game",
       [&] {
         std::string b = bytes;
         size_t g = b.find("\r\nG ", games) + 8;
         b[g] = b[g] == '0' ? '1' : '0';
         return b;
       }(),
       "its games left out (bad games signature)"},
      {"the games of another table",
       [&] {
         LeagueFile other = Table();
         other.sequence = 6;
         std::string o = EncodeLeagueFile(other, {kHub, kPalace});
         return bytes.substr(0, games) + o.substr(o.find("GAMES "));
       }(),
       "its games left out (not of this table)"},
      {"cut short", bytes.substr(0, bytes.rfind("\r\nG ") + 2), "its games left out (games section cut short)"},
      {"no signature for this board", bytes.substr(0, bytes.find("GAMEMAC ")),
       "its games left out (bad games signature)"},
      {"a signature line after the games", bytes + "HMAC 2:250/18 00\r\n",
       "its games left out (bad games signature line)"},
  };
  for (const Case& c : cases) {
    LeagueRead<LeagueFile> read = DecodeLeagueFile(c.bytes, kPalace);
    ASSERT_TRUE(read.value) << c.what << ": " << read.error;
    EXPECT_EQ(read.value->boards, Table().boards) << c.what;
    EXPECT_TRUE(read.value->gamesSection) << c.what;
    EXPECT_TRUE(read.value->Games.empty()) << c.what;
    EXPECT_EQ(read.notes, std::vector<std::string>{c.note}) << c.what;
  }
  // Lines before this board's signature line are refused as ever, games or not.
  std::string early = bytes;
  early.insert(bytes.find("HMAC "), "GAMES 2026-12 7 0\r\n");
  EXPECT_FALSE(DecodeLeagueFile(early, kPalace).value);
}

TEST(LeagueGames, BadAndOversizedRecordsAreLeftOutEachWithANote) {
  GameRecord controlName = Game("Ann\x1B[2J", 200);
  GameRecord noDay = Game("Dee Day", 200);
  noDay.day = 0;
  std::string tooLarge = Bytes(Game("Big Ben", 250, 12, 21, 60));
  ASSERT_GT(tooLarge.size(), kLeagueGameBytesMax);
  ASSERT_TRUE(DecodeGameRecord(tooLarge)) << "a record this board reads, only larger than the league's cap";
  std::vector<LeagueGame> games = {
      {{2, 250, 17, 0}, "The Pin Palace", Bytes(Game("Ann Alley", 212))},
      {{2, 250, 18, 0}, "Strike Zone", tooLarge},
      {{2, 250, 19, 0}, "Garbage Lanes", std::string(40, '\x07')},
      {{2, 250, 20, 0}, "Escape Alley", Bytes(controlName)},
      {{2, 250, 21, 0}, "Late Lanes", Bytes(Game("Nov Ember", 190, 11))},
      {{2, 250, 17, 0}, "The Pin Palace", Bytes(Game("Ann Again", 230))},
      {{2, 250, 22, 0},
       "Name\x01"
       "Board",
       Bytes(Game("Cy Clean", 150))},
      {{2, 250, 23, 0}, "Perfect Plus", Bytes(Game("Over Par", 301))},
      {{2, 250, 24, 0}, "Day Zero", Bytes(noDay)},
  };
  std::vector<std::string> notes;
  LeagueRead<LeagueGames> read = ReadSection(Section(games), &notes);
  ASSERT_TRUE(read.value) << read.error;
  ASSERT_EQ(read.value->Games.size(), 2u);
  EXPECT_EQ(read.value->Games[0], games[0]);
  EXPECT_EQ(read.value->Games[1].board, "NameBoard") << "a board's name made safe";
  EXPECT_EQ(notes, (std::vector<std::string>{
                       "the best game of 2:250/18 left out (too large)",
                       "the best game of 2:250/19 left out (not a game record this board reads)",
                       "the best game of 2:250/20 left out (control bytes in a name)",
                       "the best game of 2:250/21 left out (not of the table's month)",
                       "the best game of 2:250/17 left out (a second game of the board)",
                       "the best game of 2:250/23 left out (a score or date no game has)",
                       "the best game of 2:250/24 left out (a score or date no game has)",
                   }));
  // Structure a writer never writes refuses the section.
  for (const char* bad :
       {"GAMES 2026-13 7 0\r\n", "GAMES 2026-12 7 1001\r\n", "GAMES 2026-12 7 1\r\nGAME 2:250/17 0 X\r\n",
        "GAMES 2026-12 7 1\r\nGAME 2:250/17 11000 X\r\n", "GAMES 2026-12 7 1\r\nP 1\r\n"}) {
    std::string text = bad;
    text += "GAMEMAC 2:250/17 " + LeagueHmac(kKey, bad) + "\r\n";
    EXPECT_FALSE(ReadSection(text).value) << bad;
  }
}

// The records of one file stay within the cap: the hub keeps the best scores; a reader
// leaves out what a file holds beyond it.
TEST(LeagueGames, TheGamesOfAFileStayWithinTheirCap) {
  std::vector<LeagueGame> games;
  const std::string one = Bytes(Game("Bowler", 100, 12, 21, 44));
  ASSERT_LE(one.size(), kLeagueGameBytesMax);
  const size_t fit = kLeagueGamesBytesMax / one.size();
  for (int i = 0; i < static_cast<int>(fit) + 5; ++i)
    games.push_back({{2, 250, i + 1, 0}, "Board", Bytes(Game("Bowler", 100 + i % 200, 12, 21, 44))});
  std::vector<LeagueGame> capped = games;
  CapLeagueGames(capped);
  ASSERT_EQ(capped.size(), fit);
  for (size_t i = 1; i < capped.size(); ++i)
    EXPECT_GE(DecodeGameRecord(capped[i - 1].record)->score, DecodeGameRecord(capped[i].record)->score);
  std::vector<std::string> notes;
  LeagueRead<LeagueGames> read = ReadSection(Section(games), &notes);
  ASSERT_TRUE(read.value) << read.error;
  EXPECT_EQ(read.value->Games.size(), fit);
  EXPECT_EQ(notes.size(), 5u);
  EXPECT_EQ(notes.back(),
            "the best game of 2:250/" + std::to_string(fit + 5) + " left out (the file's games are at their cap)");
  // The writer stops at the cap too.
  LeagueRead<LeagueGames> written = ReadSection(EncodeLeagueGames({"2026-12", 7, games}, {kPalace}));
  ASSERT_TRUE(written.value) << written.error;
  EXPECT_EQ(written.value->Games.size(), fit);
}

TEST(LeagueGames, TheBestGameSentIsTheMonthsBestThatFits) {
  const std::vector<GameRecord> kept = {Game("Ann", 190), Game("Big Ben", 290, 12, 21, 60), Game("Cy", 210),
                                        Game("Old", 299, 11), Game("Dee", 210)};
  EXPECT_EQ(BestGameToSend(kept, 2026, 12), Bytes(kept[2])) << "the earlier of two equal scores";
  EXPECT_EQ(BestGameToSend(kept, 2026, 11), Bytes(kept[3]));
  EXPECT_EQ(BestGameToSend(kept, 2026, 10), "");
}

TEST(LeagueGames, LgbestDatIsTheSectionSignedForThisBoard) {
  test::ScratchDir dir;
  const LeagueGames games{"2026-12", 7, Table().Games};
  EXPECT_FALSE(ReadLeagueGamesFile(kPalace));
  ASSERT_TRUE(WriteLeagueGamesFile(games, kPalace));
  EXPECT_EQ(ReadLeagueGamesFile(kPalace), games);
  EXPECT_FALSE(ReadLeagueGamesFile(kHub)) << "signed for this board only";
  std::string bytes = test::ReadBytes(kLeagueGamesFile);
  bytes[bytes.find("\r\nG ") + 6] ^= 1;
  test::WriteBytes(kLeagueGamesFile, bytes);
  EXPECT_FALSE(ReadLeagueGamesFile(kPalace)) << "a damaged file gives nothing";
  ASSERT_TRUE(WriteLeagueGamesFile(std::nullopt, kPalace));
  EXPECT_FALSE(test::Exists(kLeagueGamesFile));
}

}  // namespace
}  // namespace lnr
