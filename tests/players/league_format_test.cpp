// The league's packet and league file: what the writers sign the readers take back, and
// every forged, replayed, cut, oversized or malformed file is refused with a reason.
#include <gtest/gtest.h>

#include <string>

#include "players/league_format.h"
#include "players/league_table.h"
#include "support/scratch_dir.h"

namespace lnr {
namespace {

constexpr std::string_view kKey = "s3cret league key";

// Every figure differs from the others in the record, so two fields swapped in the P line would
// change the expected text.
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

LeaguePacket SamplePacket() {
  LeaguePacket p;
  p.League = "Pin Masters";
  p.Board = "The Pin Palace";
  // The fourth number is 0, so the address is written 2:250/17, without a point part.
  p.Address = {2, 250, 17, 0};
  p.Month = "2026-12";
  p.Sequence = 42;
  p.Players = {Player("Ann Alley", 612), Player("Bob Gutter", 404)};
  return p;
}

// The two boards must keep different addresses, because the reader refuses a file that lists one
// address twice. The hub is itself the first board.
LeagueFile SampleFile() {
  LeagueFile f;
  f.League = "Pin Masters";
  f.Hub = {2, 250, 1, 0};
  f.Month = "2026-12";
  f.Sequence = 7;
  f.LastWinner = {"Zed", "Old Board", 9999};
  f.Boards = {{{2, 250, 1, 0}, "Hub Lanes", 3, "2026-12-24 10:15", {Player("Hal Hub", 300)}},
              {{2, 250, 17, 0}, "The Pin Palace", 42, "2026-12-24 10:16", {Player("Ann Alley", 612)}}};
  return f;
}

// A body signed as the writers sign it, for readers fed text no writer makes.
std::string Signed(const std::string& body, std::string_view key = kKey) {
  // The signature covers the body up to and including its last CRLF, but not the HMAC line itself.
  return body + "HMAC " + LeagueHmac(key, body) + "\r\n";
}

TEST(LeagueFormat, PacketAndFileRoundTrip) {
  LeagueRead<LeaguePacket> p = DecodeLeaguePacket(EncodeLeaguePacket(SamplePacket(), kKey), kKey);
  // Value is empty after a refusal, so the assertion has to stop the test before Value is
  // dereferenced, and it prints the reader's reason.
  ASSERT_TRUE(p.Value) << p.Error;
  EXPECT_EQ(*p.Value, SamplePacket());
  LeagueRead<LeagueFile> f = DecodeLeagueFile(EncodeLeagueFile(SampleFile(), kKey), kKey);
  ASSERT_TRUE(f.Value) << f.Error;
  EXPECT_EQ(*f.Value, SampleFile());
}

TEST(LeagueFormat, PacketTextIsAsDocumented) {
  LeaguePacket p = SamplePacket();
  p.Players.resize(1);
  // The P line holds total pins, high game, average, games, strikes, spares, gutters and balls:
  // 612 200 150 3 7 9 2 55. The date and the name follow, with the name last because it may
  // contain spaces.
  std::string body =
      "LNRLEAGUE PACKET 1\r\nLEAGUE Pin Masters\r\nBOARD The Pin Palace\r\nADDRESS 2:250/17\r\n"
      "MONTH 2026-12\r\nSEQUENCE 42\r\nPLAYERS 1\r\nP 612 200 150 3 7 9 2 55 12-24-2026 Ann Alley\r\nEND\r\n";
  EXPECT_EQ(EncodeLeaguePacket(p, kKey), Signed(body));
  // HMAC-SHA256 itself, against RFC 4231's test case 2.
  EXPECT_EQ(LeagueHmac("Jefe", "what do ya want for nothing?"),
            "5bdcc146bf60754e6a042426089575c75a003f089d2739839dec58b964ec3843");
}

TEST(LeagueFormat, RefusesForgedCutAndMalformedPackets) {
  const std::string good = EncodeLeaguePacket(SamplePacket(), kKey);
  std::string forged = good;
  // The first 612 in the text is Ann's total, which becomes 912. That is still a well-formed
  // figure, so the signature is what gives the change away.
  forged[good.find("612")] = '9';  // a board raising its own score after signing
  // The body alone already fills kPacketBytesMax, and the HMAC line takes the packet past it.
  std::string huge = Signed(std::string(kPacketBytesMax, 'x'));
  // Valid opening lines for the cases that spoil something further down. Those cases are signed
  // with the right key, so the refusal has to come from reading the text and not from the
  // signature.
  const std::string head = "LNRLEAGUE PACKET 1\r\nLEAGUE Pin Masters\r\nBOARD B\r\nADDRESS 2:250/17\r\n";
  // The key travels with each case because some cases fail on the key alone, with good bytes. In
  // the others, 40000 would fit an unsigned 16-bit number but is past the signed maximum of 32767,
  // and PLAYERS 2 with one P line makes the reader meet END where the second player belongs.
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
      {"other version", Signed("LNRLEAGUE PACKET 2\r\nEND\r\n"), kKey},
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
       Signed("LNRLEAGUE PACKET 1\r\nLEAGUE L\r\nBOARD B\r\nADDRESS ../../etc\r\nMONTH 2026-12\r\n"
              "SEQUENCE 1\r\nPLAYERS 0\r\nEND\r\n"),
       kKey},
  };
  for (const Case& c : cases) {
    LeagueRead<LeaguePacket> r = DecodeLeaguePacket(c.bytes, c.key);
    // A refusal has two halves, an empty Value and a reason in Error, and every case must give
    // both.
    EXPECT_FALSE(r.Value) << c.what;
    EXPECT_FALSE(r.Error.empty()) << c.what;
  }
}

TEST(LeagueFormat, ControlBytesInNamesNeverComeOut) {
  std::string body =
      "LNRLEAGUE PACKET 1\r\nLEAGUE Pin Masters\r\nBOARD \x1B[2JEvil\x1B[0m Board\r\nADDRESS 2:250/17\r\n"
      "MONTH 2026-12\r\nSEQUENCE 5\r\nPLAYERS 1\r\nP 5 5 5 1 0 0 0 9 12-01-2026 \x1B]0;pwn\x07Mallory\x9B\r\nEND\r\n";
  LeagueRead<LeaguePacket> r = DecodeLeaguePacket(Signed(body), kKey);
  // Control bytes are dropped and the packet is still accepted. A name is refused when nothing is
  // left of it, as in the case with control bytes only above.
  ASSERT_TRUE(r.Value) << r.Error;
  // Just the ESC bytes go. The printable rest of each sequence stays as plain text, so a terminal
  // no longer acts on it.
  EXPECT_EQ(r.Value->Board, "[2JEvil[0m Board");
  EXPECT_EQ(r.Value->Players[0].Name, "]0;pwnMallory\x9B");  // CP437 glyphs (0x9B is a cent) stay
  // The cast matters where char is signed: 0x9B would be -101 there and count as below 32, while
  // as unsigned it is 155.
  for (const std::string* text : {&r.Value->Board, &r.Value->Players[0].Name})
    for (char c : *text) EXPECT_FALSE(static_cast<unsigned char>(c) < 32 || c == 127);
  // The writer makes the same promise about what it sends.
  LeaguePacket p = SamplePacket();
  // Left in, these line ends would split the name over three lines and put an END in the middle of
  // the packet.
  p.Players[0].Name = "A\r\nEND\r\nB";
  LeagueRead<LeaguePacket> back = DecodeLeaguePacket(EncodeLeaguePacket(p, kKey), kKey);
  ASSERT_TRUE(back.Value) << back.Error;
  EXPECT_EQ(back.Value->Players[0].Name, "AENDB");
}

TEST(LeagueFormat, RefusesMalformedLeagueFiles) {
  const std::string good = EncodeLeagueFile(SampleFile(), kKey);
  LeagueFile twice = SampleFile();
  // Both boards now stand at 2:250/1.
  twice.Boards[1].Address = twice.Boards[0].Address;
  // The HMAC line is 71 bytes: 5 for its label, 64 hex digits and a CRLF. Cutting 90 bytes
  // therefore removes the whole signature and the last 19 bytes of the body. The last case
  // announces players for its board, but END comes before any P line.
  struct Case {
    const char* what;
    std::string bytes;
  } cases[] = {
      {"cut", good.substr(0, good.size() - 90)},
      {"forged",
       [&] {
         std::string s = good;
         // Hal becomes Sal, still an ordinary name, so only the signature can show the change.
         s[s.find("Hal")] = 'S';
         return s;
       }()},
      {"a packet where a league file belongs", EncodeLeaguePacket(SamplePacket(), kKey)},
      {"a board listed twice", EncodeLeagueFile(twice, kKey)},
      {"board's players not all there",
       Signed("LNRLEAGUE TABLE 1\r\nLEAGUE L\r\nHUB 1:1/1\r\nMONTH 2026-12\r\nSEQUENCE 1\r\nWINNER 0\r\n"
              "WINNERNAME \r\nWINNERBOARD \r\nBOARDS 1\r\nBOARD 1:1/1 1 3 2026-12-01 00:00\r\nNAME B\r\nEND\r\n")},
  };
  for (const Case& c : cases) EXPECT_FALSE(DecodeLeagueFile(c.bytes, kKey).Value) << c.what;
  // Packets and league files are signed alike with the same key, so a valid signature does not
  // tell them apart; their opening lines, PACKET or TABLE, do.
  EXPECT_FALSE(DecodeLeaguePacket(good, kKey).Value) << "a league file where a packet belongs";
}

TEST(LeagueFormat, HeadOfALeagueFileIsCheckedLikeTheWhole) {
  const std::string good = EncodeLeagueFile(SampleFile(), kKey);
  std::optional<LeagueFileHead> head = ReadLeagueFileHead(good, kKey);
  ASSERT_TRUE(head);
  EXPECT_EQ(head->League, "Pin Masters");
  // The extra parentheses keep the macro from splitting its arguments at the commas inside the
  // braces.
  EXPECT_EQ(head->Hub, (FtnAddress{2, 250, 1, 0}));
  EXPECT_EQ(head->Month, "2026-12");
  EXPECT_EQ(head->Sequence, 7u);
  std::string forged = good;
  // The digit stands 9 characters after the start of the match, so sequence 7 becomes 9 under the
  // old signature.
  forged[forged.find("SEQUENCE 7") + 9] = '9';
  EXPECT_FALSE(ReadLeagueFileHead(forged, kKey));
  EXPECT_FALSE(ReadLeagueFileHead(good, "other key"));
  EXPECT_FALSE(ReadLeagueFileHead(EncodeLeaguePacket(SamplePacket(), kKey), kKey));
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
  // The point is optional and reads as 0 when absent, but a dot needs a number after it. The whole
  // text must be an address: a leading space or anything trailing refuses it.
  for (const Case& c : cases) EXPECT_EQ(ParseFtnAddress(c.text), c.want) << c.text;
  EXPECT_EQ(FtnAddressText({1, 2, 3, 4}), "1:2/3.4");
  // A point of 0 is left out, so 21:1/100.0 would be written back as 21:1/100.
  EXPECT_EQ(FtnAddressText({1, 2, 3, 0}), "1:2/3");
}

TEST(LeagueTable, RanksAcrossBoardsAndReadsTheKeptFile) {
  LeagueFile f = SampleFile();
  f.Boards[0].Players.push_back(Player("Tie Low", 612, 180));
  f.Boards[0].Players.push_back(Player("Nobody Yet", 0));
  f.Boards[1].Players.push_back(Player("Tie Board", 300));
  // Pins rank first and the high game breaks ties: Ann and Tie Low both have 612, but 200 beats
  // 180. Hal and Tie Board are equal in both, and Hal's board is listed first in the file. Nobody
  // Yet has 0 pins and gets no row.
  std::vector<LeagueStanding> rows = RankLeague(f);
  std::vector<std::string> order;
  for (const LeagueStanding& r : rows) order.push_back(r.Player.Name + "@" + r.Board);
  EXPECT_EQ(order, (std::vector<std::string>{"Ann Alley@The Pin Palace", "Tie Low@Hub Lanes", "Hal Hub@Hub Lanes",
                                             "Tie Board@The Pin Palace"}));

  test::ScratchDir dir;
  test::WriteBytes(kLeagueTableFile, EncodeLeagueFile(f, kKey));
  std::optional<LeagueTable> kept = ReadLeagueTable(kLeagueTableFile, kKey);
  ASSERT_TRUE(kept);
  EXPECT_EQ(kept->File, f);
  // The file keeps all five players, while the rows hold the four who are ranked.
  EXPECT_EQ(kept->Rows.size(), 4u);
  EXPECT_FALSE(ReadLeagueTable(kLeagueTableFile, "wrong key"));
  EXPECT_FALSE(ReadLeagueTable("MISSING.DAT", kKey));
}

}  // namespace
}  // namespace lnr
