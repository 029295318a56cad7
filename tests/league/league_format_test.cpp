// The league's packet and league file: what the writers sign the readers take back, and
// every forged, replayed, cut, oversized or malformed file is refused with a reason.
#include <gtest/gtest.h>

#include <string>

#include "league/league_format.h"
#include "league/league_members.h"
#include "league/league_table.h"
#include "support/scratch_dir.h"

namespace lnr {
namespace {

// The member's key. It signs the sample packets and the member's line in the league files, and it
// is what Signed and SignedTable use when a test needs the signature to be right and only the text
// wrong.
constexpr std::string_view kKey = "s3cret league key";
// A league file is signed once for each board that reads it: the hub and a member here.
const LeagueSigner kMember{{2, 250, 17, 0}, std::string(kKey)};
const LeagueSigner kHub{{2, 250, 1, 0}, "the hub's own key"};
// Encoding with both signers gives the file one signature line for the hub and one for the member,
// so either can read it with its own key.
const std::vector<LeagueSigner> kSigners{kHub, kMember};

// Only the total and the high game vary, because the ranking tests depend on those two; every
// other figure is the same for all players.
LeaguePlayer Player(std::string name, int pins, int high = 200) {
  LeaguePlayer p;
  p.Name = std::move(name);
  p.LastPlayed = "12-24-2026";
  p.TotalPins = pins;
  p.HighGame = high;
  p.Average = 150;
  p.Games = 3;
  p.Strikes = 7;
  p.Spares = 9;
  p.Gutters = 2;
  p.Balls = 55;
  return p;
}

// Tests search the encoded text for "612", so no earlier line may contain those digits; with these
// values the first match is Ann's total on her P line.
LeaguePacket SamplePacket() {
  LeaguePacket p;
  p.league = "Pin Masters";
  p.board = "The Pin Palace";
  p.address = {2, 250, 17, 0};
  p.month = "2026-12";
  p.sequence = 42;
  p.players = {Player("Ann Alley", 612), Player("Bob Gutter", 404)};
  return p;
}

// The forging tests look for "Hal" and "SEQUENCE 7" in the encoded text, so changing those values
// here breaks their searches. The hub is itself one of the boards, and the boards stand in address
// order.
LeagueFile SampleFile() {
  LeagueFile f;
  f.league = "Pin Masters";
  f.hub = {2, 250, 1, 0};
  f.month = "2026-12";
  f.sequence = 7;
  f.lastWinner = {"Zed", "Old Board", 9999};
  f.boards = {{{2, 250, 1, 0}, "Hub Lanes", 3, "2026-12-24 10:15", {Player("Hal Hub", 300)}},
              {{2, 250, 17, 0}, "The Pin Palace", 42, "2026-12-24 10:16", {Player("Ann Alley", 612)}}};
  return f;
}

// A body signed as the writers sign it, for readers fed text no writer makes.
std::string Signed(const std::string& body, std::string_view key = kKey) {
  // The signature covers the body to its last byte, the line end after END included, and not the
  // HMAC line itself. A body passed without that final line end would run into the word HMAC.
  return body + "HMAC " + LeagueHmac(key, body) + "\r\n";
}
// A league file's signature line names the board it is for, unlike a packet's. This one is for
// kMember alone, so the text has to be read as kMember to get past the signature.
std::string SignedTable(const std::string& body) { return body + "HMAC 2:250/17 " + LeagueHmac(kKey, body) + "\r\n"; }

TEST(LeagueFormat, PacketAndFileRoundTrip) {
  LeagueRead<LeaguePacket> p = DecodeLeaguePacket(EncodeLeaguePacket(SamplePacket(), kKey), kKey);
  ASSERT_TRUE(p.value) << p.error;
  EXPECT_EQ(*p.value, SamplePacket());
  LeagueRead<LeagueFile> f = DecodeLeagueFile(EncodeLeagueFile(SampleFile(), kSigners), kMember);
  ASSERT_TRUE(f.value) << f.error;
  EXPECT_EQ(*f.value, SampleFile());
}

TEST(LeagueFormat, PacketTextIsAsDocumented) {
  LeaguePacket p = SamplePacket();
  p.players.resize(1);
  // After the P come total pins, high game, average, games, strikes, spares, gutters, balls, date
  // and name. The name is last, so the blanks in it cannot be taken for field breaks.
  std::string body =
      "LNRLEAGUE PACKET 2\r\nLEAGUE Pin Masters\r\nBOARD The Pin Palace\r\nADDRESS 2:250/17\r\n"
      "MONTH 2026-12\r\nSEQUENCE 42\r\nPLAYERS 1\r\nP 612 200 150 3 7 9 2 55 12-24-2026 Ann Alley\r\nEND\r\n";
  // Signed uses the same LeagueHmac as the writer, so this comparison fixes the layout of the text
  // but not the algorithm; the published test vector below does that.
  EXPECT_EQ(EncodeLeaguePacket(p, kKey), Signed(body));
  // HMAC-SHA256 itself, against RFC 4231's test case 2.
  EXPECT_EQ(LeagueHmac("Jefe", "what do ya want for nothing?"),
            "5bdcc146bf60754e6a042426089575c75a003f089d2739839dec58b964ec3843");
}

// Most of these texts carry a correct signature, so a reader that checked the signature and
// nothing else would let them in.
TEST(LeagueFormat, RefusesForgedCutAndMalformedPackets) {
  const std::string good = EncodeLeaguePacket(SamplePacket(), kKey);
  std::string forged = good;
  forged[good.find("612")] = '9';  // a board raising its own score after signing
  // The body alone has kPacketBytesMax bytes, so the signature line takes the whole past the
  // limit.
  std::string huge = Signed(std::string(kPacketBytesMax, 'x'));
  // Good opening lines that most of the signed cases complete with one thing wrong, such as month
  // 13 or a sequence of 0.
  const std::string head = "LNRLEAGUE PACKET 2\r\nLEAGUE Pin Masters\r\nBOARD B\r\nADDRESS 2:250/17\r\n";
  struct Case {
    const char* what;
    std::string bytes;
    std::string_view key;
  } cases[] = {
      {"forged figure", forged, kKey},
      {"another league's key", good, "other key"},
      {"no key configured", good, ""},
      {"cut in the players", good.substr(0, good.size() / 2), kKey},
      {"cut in the signature", good.substr(0, good.size() - 10), kKey},
      {"empty", "", kKey},
      {"huge", huge, kKey},
      {"other version", Signed("LNRLEAGUE PACKET 3\r\nEND\r\n"), kKey},
      {"bad month", Signed(head + "MONTH 2026-13\r\nSEQUENCE 1\r\nPLAYERS 0\r\nEND\r\n"), kKey},
      {"zero sequence", Signed(head + "MONTH 2026-12\r\nSEQUENCE 0\r\nPLAYERS 0\r\nEND\r\n"), kKey},
      {"more players than sent",
       Signed(head + "MONTH 2026-12\r\nSEQUENCE 1\r\nPLAYERS 2\r\nP 1 1 1 1 1 1 1 1 12-01-2026 A\r\nEND\r\n"), kKey},
      {"too many players", Signed(head + "MONTH 2026-12\r\nSEQUENCE 1\r\nPLAYERS 101\r\nEND\r\n"), kKey},
      {"negative figure",
       Signed(head + "MONTH 2026-12\r\nSEQUENCE 1\r\nPLAYERS 1\r\nP -1 1 1 1 1 1 1 1 12-01-2026 A\r\nEND\r\n"), kKey},
      {"figure past 16 bits",
       Signed(head + "MONTH 2026-12\r\nSEQUENCE 1\r\nPLAYERS 1\r\nP 40000 1 1 1 1 1 1 1 12-01-2026 A\r\nEND\r\n"),
       kKey},
      {"name of control bytes only",
       Signed(head + "MONTH 2026-12\r\nSEQUENCE 1\r\nPLAYERS 1\r\nP 1 1 1 1 1 1 1 1 12-01-2026 \x1B\x07\r\nEND\r\n"),
       kKey},
      {"line after END", Signed(head + "MONTH 2026-12\r\nSEQUENCE 1\r\nPLAYERS 0\r\nEND\r\nX\r\n"), kKey},
      {"bad address",
       Signed("LNRLEAGUE PACKET 2\r\nLEAGUE L\r\nBOARD B\r\nADDRESS ../../etc\r\nMONTH 2026-12\r\n"
              "SEQUENCE 1\r\nPLAYERS 0\r\nEND\r\n"),
       kKey},
  };
  // Each case must give both no value and some reason; which reason it is does not matter here.
  for (const Case& c : cases) {
    LeagueRead<LeaguePacket> r = DecodeLeaguePacket(c.bytes, c.key);
    EXPECT_FALSE(r.value) << c.what;
    EXPECT_FALSE(r.error.empty()) << c.what;
  }
}

TEST(LeagueFormat, ControlBytesInNamesNeverComeOut) {
  // A hex escape runs on for as long as hex digits follow. The characters after these are [, ], M
  // and a carriage return, so each escape ends where it should; a name beginning with A to F after
  // \x07 would be swallowed into it.
  std::string body =
      "LNRLEAGUE PACKET 2\r\nLEAGUE Pin Masters\r\nBOARD \x1B[2JEvil\x1B[0m Board\r\nADDRESS 2:250/17\r\n"
      "MONTH 2026-12\r\nSEQUENCE 5\r\nPLAYERS 1\r\nP 5 5 5 1 0 0 0 9 12-01-2026 \x1B]0;pwn\x07Mallory\x9B\r\nEND\r\n";
  LeagueRead<LeaguePacket> r = DecodeLeaguePacket(Signed(body), kKey);
  ASSERT_TRUE(r.value) << r.error;
  // Only the control byte itself is dropped; the printable rest of the escape sequence stays as
  // harmless text.
  EXPECT_EQ(r.value->board, "[2JEvil[0m Board");
  EXPECT_EQ(r.value->players[0].Name, "]0;pwnMallory\x9B");  // CP437 glyphs (0x9B is a cent) stay
  // The cast matters where char is signed: 0x9B would be negative there, count as below 32 and
  // fail the test although it is allowed.
  for (const std::string* text : {&r.value->board, &r.value->players[0].Name})
    for (char c : *text) EXPECT_FALSE(static_cast<unsigned char>(c) < 32 || c == 127);
  // The writer makes the same promise about what it sends.
  LeaguePacket p = SamplePacket();
  // Written as it is, this name would end its P line early and put an END line of its own into the
  // body. With the four control bytes dropped it is one word on one line.
  p.players[0].Name = "A\r\nEND\r\nB";
  LeagueRead<LeaguePacket> back = DecodeLeaguePacket(EncodeLeaguePacket(p, kKey), kKey);
  ASSERT_TRUE(back.value) << back.error;
  EXPECT_EQ(back.value->players[0].Name, "AENDB");
}

TEST(LeagueFormat, RefusesMalformedLeagueFiles) {
  // A signature line here is at most 80 bytes: 14 for "HMAC 2:250/17 ", 64 hex digits and the line
  // end. Cutting 90 bytes therefore removes the last one whole and damages the one before, which
  // leaves the member no complete line.
  const std::string good = EncodeLeagueFile(SampleFile(), kSigners);
  LeagueFile twice = SampleFile();
  // The writer does not object to the repeated address and signs the file, so the refusal has to
  // come from the reader.
  twice.boards[1].address = twice.boards[0].address;
  struct Case {
    const char* what;
    std::string bytes;
  } cases[] = {
      {"cut", good.substr(0, good.size() - 90)},
      {"forged",
       [&] {
         std::string s = good;
         s[s.find("Hal")] = 'S';
         return s;
       }()},
      {"a packet where a league file belongs", EncodeLeaguePacket(SamplePacket(), kKey)},
      {"a board listed twice", EncodeLeagueFile(twice, kSigners)},
      {"board's players not all there",
       SignedTable("LNRLEAGUE TABLE 2\r\nLEAGUE L\r\nHUB 1:1/1\r\nMONTH 2026-12\r\nSEQUENCE 1\r\nWINNER 0\r\n"
                   "WINNERNAME \r\nWINNERBOARD \r\nBOARDS 1\r\nBOARD 1:1/1 1 3 2026-12-01 00:00\r\nNAME B\r\nEND\r\n")},
  };
  // All are read as kMember, which the hand-made table is signed for; its fault is a BOARD line
  // that promises players with no P line after it.
  for (const Case& c : cases) EXPECT_FALSE(DecodeLeagueFile(c.bytes, kMember).value) << c.what;
  EXPECT_FALSE(DecodeLeaguePacket(good, kKey).value) << "a league file where a packet belongs";
}

TEST(LeagueFormat, ALeagueFileReadInPiecesIsTheWholeFile) {
  const std::string good = EncodeLeagueFile(SampleFile(), kSigners);
  std::string forged = good;
  forged[forged.find("Hal")] = 'S';
  // One file that is accepted and two that are refused. The cut of 30 bytes falls inside the last
  // signature line, taking 28 hex digits and the line end.
  for (const std::string& bytes : {good, forged, good.substr(0, good.size() - 30)}) {
    const LeagueRead<LeagueFile> whole = DecodeLeagueFile(bytes, kMember);
    // Pieces of 1 byte split every line end in two, 2 and 13 put the breaks at shifting places
    // within lines, and 4096 passes this small file in one call.
    for (size_t piece : {1u, 2u, 13u, 4096u}) {
      std::vector<LeagueBoardEntry> boards;
      // The stream hands each board over as it goes instead of keeping it, so the callback has to
      // move it somewhere that outlives the call.
      LeagueFileStream in(kMember, [&](LeagueBoardEntry&& b) { boards.push_back(std::move(b)); });
      for (size_t at = 0; at < bytes.size(); at += piece) in.Feed(std::string_view(bytes).substr(at, piece));
      LeagueRead<LeagueFile> read = in.Finish();
      // Boards can arrive before the signature has been checked, so they count only once Finish
      // returns a value; for a refused file they are dropped here.
      if (read.value) read.value->boards = std::move(boards);
      EXPECT_EQ(read.value, whole.value) << piece;
      EXPECT_EQ(read.error, whole.error) << piece;
    }
  }
  // Without this the loop would also pass if every file were refused both whole and in pieces.
  EXPECT_TRUE(DecodeLeagueFile(good, kMember).value);
}

TEST(LeagueFormat, ALeagueFileIsReadOnlyByTheBoardsItIsSignedFor) {
  const std::string good = EncodeLeagueFile(SampleFile(), kSigners);
  EXPECT_TRUE(DecodeLeagueFile(good, kHub).value) << "the hub reads its own";
  EXPECT_TRUE(DecodeLeagueFile(good, kMember).value);
  // Another member with its own key: no line of its address, so nothing it could be fooled by.
  const LeagueSigner other{{2, 250, 18, 0}, "eighteen's key"};
  EXPECT_FALSE(DecodeLeagueFile(good, other).value);
  // A member making a league file for another: signed with the only key it has, under the
  // other's address, it is refused there.
  const std::string forged = EncodeLeagueFile(SampleFile(), {{other.address, std::string(kKey)}});
  // The file does have a line for 2:250/18, but it was made with the member's key, and the digest
  // under that board's own key differs.
  EXPECT_FALSE(DecodeLeagueFile(forged, other).value);
  EXPECT_FALSE(ReadLeagueFileHead(forged, other));
}

TEST(LeagueFormat, AnOlderVersionIsRefusedAsSuch) {
  std::string v1 =
      "LNRLEAGUE PACKET 1\r\nLEAGUE Pin Masters\r\nBOARD B\r\nADDRESS 2:250/17\r\nMONTH 2026-12\r\n"
      "SEQUENCE 1\r\nPLAYERS 0\r\nEND\r\n";
  // The old text is correctly signed, so the error can name the version and not the signature.
  LeagueRead<LeaguePacket> r = DecodeLeaguePacket(Signed(v1), kKey);
  EXPECT_FALSE(r.value);
  EXPECT_EQ(r.error, "version 1 (this board reads version 2)");
  // The sender is found without a key and even in a version this board does not read, so the
  // address is what the text claims and proves nothing about who sent it.
  EXPECT_EQ(LeaguePacketSender(Signed(v1)), (FtnAddress{2, 250, 17, 0}));
  EXPECT_EQ(DecodeLeagueFile(SignedTable("LNRLEAGUE TABLE 1\r\nEND\r\n"), kMember).error,
            "version 1 (this board reads version 2)");
  // This text has no signature either, yet the error is about its first line, so the form is
  // judged before the signature.
  EXPECT_EQ(DecodeLeaguePacket("GARBAGE\r\n", kKey).error, "not a league file");
}

TEST(LeagueFormat, NamesGoWholeAndSequencesFollowTheClock) {
  LeaguePacket p = SamplePacket();
  p.players[0].Name = "Bartholomew Fitzgerald-Smythe";  // 29 characters: more than the boards show
  p.players[1].Name = "Strike ";                        // a one-word name as the player file keeps it
  LeagueRead<LeaguePacket> back = DecodeLeaguePacket(EncodeLeaguePacket(p, kKey), kKey);
  ASSERT_TRUE(back.value) << back.error;
  EXPECT_EQ(back.value->players[0].Name, "Bartholomew Fitzgerald-Smythe");
  EXPECT_EQ(back.value->players[1].Name, "Strike");
  // The blank at the end is already gone in the signed text, so it is the writer that drops it and
  // not just the reader.
  EXPECT_NE(EncodeLeaguePacket(p, kKey).find("Strike\r\n"), std::string::npos);

  const int64_t now = 1798000000;
  // The next sequence is the larger of the last one plus 1 and the clock: 42 gives 1798000000,
  // while 1798000005, already ahead of the clock, gives 1798000006.
  EXPECT_EQ(NextLeagueSequence(42, now), 1798000000u) << "a count below the clock starts at the clock";
  EXPECT_EQ(NextLeagueSequence(1798000005, now), 1798000006u) << "never the same twice";
  // The limit itself is still accepted; one more is too far.
  EXPECT_FALSE(SequenceTooFarAhead(now + kSequenceAheadMax, now));
  EXPECT_TRUE(SequenceTooFarAhead(now + kSequenceAheadMax + 1, now));
  EXPECT_TRUE(SequenceTooFarAhead(999999999999999999u, now));
}

TEST(LeagueFormat, HeadOfALeagueFileIsCheckedLikeTheWhole) {
  const std::string good = EncodeLeagueFile(SampleFile(), kSigners);
  std::optional<LeagueFileHead> head = ReadLeagueFileHead(good, kMember);
  ASSERT_TRUE(head);
  EXPECT_EQ(head->league, "Pin Masters");
  EXPECT_EQ(head->hub, (FtnAddress{2, 250, 1, 0}));
  EXPECT_EQ(head->month, "2026-12");
  EXPECT_EQ(head->sequence, 7u);
  std::string forged = good;
  // "SEQUENCE " is 9 characters long, so this lands on the digit and turns 7 into 9. The head must
  // then be refused, since its signature was made over the 7.
  forged[forged.find("SEQUENCE 7") + 9] = '9';
  EXPECT_FALSE(ReadLeagueFileHead(forged, kMember));
  EXPECT_FALSE(ReadLeagueFileHead(good, LeagueSigner{kMember.address, "other key"}));
  EXPECT_FALSE(ReadLeagueFileHead(EncodeLeaguePacket(SamplePacket(), kKey), kMember));
}

TEST(LeagueMembers, ListReadAsWrittenAndUnusableBlocksLeftOutWithoutTheirKeys) {
  // The blanks inside a key and the point in 2:250/18.3 must both survive being written and read
  // back.
  const std::vector<LeagueMember> members{{{2, 250, 17, 0}, "The Pin Palace", "palace key with blanks"},
                                          {{2, 250, 18, 3}, "Strike Zone", "z"}};
  EXPECT_EQ(ParseLeagueMembers(LeagueMembersText(members)), members);
  std::vector<std::string> problems;
  std::vector<LeagueMember> read = ParseLeagueMembers(
      "; hand-written\n"
      "member 2:250/17\nname The Pin Palace\nkey k17\n"  // keys in any case
      "MEMBER 2:250/17\nNAME Twice\nKEY secret-twice\n"  // listed twice
      "MEMBER ../../x\nNAME Bad\nKEY secret-bad\n"       // no address
      "MEMBER 2:250/19\nKEY secret-noname\n"             // no name
      "MEMBER 2:250/20\nNAME No Key\n"                   // no key
      "MEMBER 2:250/21\nNAME Semi\nKEY secret;semi\n"    // a key the control file could not hold
      "NAME stray\n",
      &problems);
  // Of two blocks with the same address the first one stands, so the key is k17 and not the later
  // one.
  EXPECT_EQ(read, (std::vector<LeagueMember>{{{2, 250, 17, 0}, "The Pin Palace", "k17"}}));
  // One problem for each refused block: listed twice, bad address, no name, no key, unusable key.
  // The stray NAME line at the end adds none of its own.
  EXPECT_EQ(problems.size(), 5u);
  // Every refused key in the list contains "secret", so finding that word in a problem text would
  // mean a key had leaked into it.
  for (const std::string& p : problems) EXPECT_EQ(p.find("secret"), std::string::npos) << p;
  EXPECT_TRUE(FindLeagueMember(read, {2, 250, 17, 0}));
  EXPECT_FALSE(FindLeagueMember(read, {2, 250, 18, 0}));
}

TEST(LeagueFormat, Addresses) {
  struct Case {
    const char* text;
    std::optional<FtnAddress> want;
  } cases[] = {
      {"2:250/17", FtnAddress{2, 250, 17, 0}},
      {"1:2/3.4", FtnAddress{1, 2, 3, 4}},
      {"21:1/100.0", FtnAddress{21, 1, 100, 0}},
      {"0:1/1", std::nullopt},
      {"1:2", std::nullopt},
      {"1:2/", std::nullopt},
      {"1:2/3.", std::nullopt},
      {"-1:2/3", std::nullopt},
      {"1:2/3/../4", std::nullopt},
      {"1:99999/1", std::nullopt},
      {" 1:2/3", std::nullopt},
      {"1/2:3", std::nullopt},
  };
  // Both sides are optionals, so one comparison covers good and bad texts: an empty want matches
  // only a refusal.
  for (const Case& c : cases) EXPECT_EQ(ParseFtnAddress(c.text), c.want) << c.text;
  // A point of 0 means no point and is left out when written, so 21:1/100.0 and 21:1/100 are the
  // same address.
  EXPECT_EQ(FtnAddressText({1, 2, 3, 4}), "1:2/3.4");
  EXPECT_EQ(FtnAddressText({1, 2, 3, 0}), "1:2/3");
}

TEST(LeagueTable, RanksAcrossBoardsAndReadsTheKeptFile) {
  LeagueFile f = SampleFile();
  f.boards[0].players.push_back(Player("Tie Low", 612, 180));
  f.boards[0].players.push_back(Player("Nobody Yet", 0));
  f.boards[1].players.push_back(Player("Tie Board", 300));
  std::vector<LeagueStanding> rows = RankLeague(f);
  std::vector<std::string> order;
  for (const LeagueStanding& r : rows) order.push_back(r.player.Name + "@" + r.board);
  // Ann and Tie Low both have 612 pins, and Ann's high game of 200 beats 180. Hal and Tie Board
  // are equal in both figures, and the hub's player comes first. Nobody Yet has no pins and gets
  // no place.
  EXPECT_EQ(order, (std::vector<std::string>{"Ann Alley@The Pin Palace", "Tie Low@Hub Lanes", "Hal Hub@Hub Lanes",
                                             "Tie Board@The Pin Palace"}));

  test::ScratchDir dir;
  test::WriteBytes(kLeagueTableFile, EncodeLeagueFile(f, kSigners));
  std::optional<LeagueTable> kept = ReadLeagueTable(kLeagueTableFile, kHub);
  ASSERT_TRUE(kept);
  // The file keeps all five players, the one without pins included; only the ranked rows leave
  // that player out, hence four.
  EXPECT_EQ(kept->file, f);
  EXPECT_EQ(kept->rows.size(), 4u);
  EXPECT_FALSE(ReadLeagueTable(kLeagueTableFile, LeagueSigner{kHub.address, "wrong key"}));
  EXPECT_FALSE(ReadLeagueTable("MISSING.DAT", kHub));
}

TEST(LeagueTable, TheShownTableHoldsTheFirstPlacesAndBoardsInTheWholeFilesOrder) {
  LeagueFile f = SampleFile();
  f.boards.clear();
  // Boards listed out of address order, with many equal totals and high games across them.
  for (int b = 0; b < 120; ++b) {
    // 37 and 120 share no factor, so the 120 boards get the node numbers 1 to 120 once each but
    // out of order: b = 0, 1, 2 give 1, 38, 75.
    LeagueBoardEntry e{{2, 250, (b * 37) % 120 + 1, 0}, "Board " + std::to_string(b), 1, "2026-12-24 10:15", {}};
    // Totals fall between 492 and 500, high games are 199 or 200 and only three names are used, so
    // many players tie and the order among equals is put to the test.
    for (int i = 0; i < 7; ++i)
      e.players.push_back(Player("P" + std::to_string(i % 3), 500 - (b + i) % 9, 200 - i % 2));
    e.players.push_back(Player("No Pins", 0));
    f.boards.push_back(std::move(e));
  }
  test::ScratchDir dir;
  test::WriteBytes(kLeagueTableFile, EncodeLeagueFile(f, kSigners));
  // The ranking of the complete file in memory is the measure: the shown table must agree with its
  // first rows, ties included.
  std::vector<LeagueStanding> all = RankLeague(f);
  for (size_t places : {1u, 10u, 50u}) {
    std::optional<LeagueTable> shown = ReadShownLeagueTable(kLeagueTableFile, kMember, places, 50);
    ASSERT_TRUE(shown);
    ASSERT_EQ(shown->rows.size(), places);
    for (size_t i = 0; i < places; ++i) {
      EXPECT_EQ(shown->rows[i].player, all[i].player) << places << " " << i;
      EXPECT_EQ(shown->rows[i].boardAddress, all[i].boardAddress) << places << " " << i;
    }
    // The count covers every board in the file, although only the 50 asked for are kept.
    EXPECT_EQ(shown->boardsListed, 120u);
    ASSERT_EQ(shown->file.boards.size(), 50u);
    // The boards kept are those with the 50 lowest addresses, sorted, and not the first 50 in the
    // file: index 1 is node 2, whatever its place in the list.
    for (size_t i = 0; i < 50; ++i)
      EXPECT_EQ(shown->file.boards[i].address, (FtnAddress{2, 250, static_cast<int>(i) + 1, 0}));
    EXPECT_EQ(shown->file.boards[0].players.size(), 8u);
  }
  // Node 99 is one of the boards in the table, but the file has no signature line for it; being
  // listed does not make a board a reader.
  EXPECT_FALSE(ReadShownLeagueTable(kLeagueTableFile, LeagueSigner{{2, 250, 99, 0}, "k"}));
}

}  // namespace
}  // namespace lnr
