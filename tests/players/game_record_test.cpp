/*
 * Pins down the byte format of a stored game: TwoBalls and Golden are the same game as a structure
 * and as bytes, and the tests convert between them both ways. The refusal tests then change one
 * byte, cut the record short or exceed a limit, and expect no value from DecodeGameRecord or an
 * empty string from EncodeGameRecord.
 */
#include "players/game_record.h"

#include <gtest/gtest.h>

#include <string>

namespace lnr {
namespace {

// Two balls: a move left and a release stopped on the bar's fourth block, then a straight ball
// after the commentary key.
GameRecord TwoBalls() {
  // The values expose layout mistakes: 0x0102 shows the byte order, and -2 shows that the average
  // keeps its sign, as FE FF.
  GameRecord r;
  r.flags = kRecordStraightAllowed | kRecordCommentaryOn;
  r.score = 0x0102;
  r.HighGame = 187;
  r.Average = -2;
  r.year = 2027;
  r.month = 1;
  r.day = 4;
  r.hour = 5;
  r.minute = 6;
  r.curveMs = 70;
  r.ballMs = 30;
  r.messageMs = 2000;
  r.owner = "ZED LANE";
  r.shown = "Zed";
  r.Balls = {{0x11223344, 3, {{'4', 2}, {' ', 255}}}, {0xA0B0C0D0, 0, {{'C', 0}, {'5', 1}}}};
  return r;
}

std::string Golden() {
  const unsigned char bytes[] = {
      0x01, 0x03, 0x02, 0x01, 0xBB, 0x00, 0xFE, 0xFF, 0xEB, 0x07, 0x01, 0x04,  // version .. day
      0x05, 0x06, 0x46, 0x00, 0x1E, 0x00, 0xD0, 0x07,                          // time, pace
      0x08, 0x03, 0x02,                                                        // lengths, balls
      'Z',  'E',  'D',  ' ',  'L',  'A',  'N',  'E',  'Z',  'e',  'd',         // names
      0x44, 0x33, 0x22, 0x11, 0x03, 0x02, '4',  0x02, ' ',  0xFF,              // ball 1
      0xD0, 0xC0, 0xB0, 0xA0, 0x00, 0x02, 'C',  0x00, '5',  0x01,              // ball 2
  };
  // The length is passed explicitly because the bytes contain zeros, and a plain C string would
  // end at the first one.
  return std::string(reinterpret_cast<const char*>(bytes), sizeof bytes);
}

TEST(GameRecordTest, GoldenBytesRoundTrip) {
  EXPECT_EQ(EncodeGameRecord(TwoBalls()), Golden());
  auto back = DecodeGameRecord(Golden());
  ASSERT_TRUE(back.has_value());
  EXPECT_EQ(*back, TwoBalls());
  EXPECT_EQ(Golden()[kRecordBallCountAt], 2);
  EXPECT_EQ(Golden()[kRecordNamesAt], 'Z');
}

// Every fault a stored record can carry is refused, never read past its end.
TEST(GameRecordTest, RefusesWhatItDoesNotWrite) {
  struct Case {
    const char* name;
    size_t at;
    char value;
  };
  // Names take 8 + 3 = 11 bytes, so ball 1 starts at kRecordNamesAt + 11. Within a ball, offset 4
  // is the bar, 5 the key count and 6 the first key; ball 2 follows 10 bytes later.
  const Case cases[] = {
      {"another version", kRecordVersionAt, 2},
      {"unknown flag", kRecordFlagsAt, 0x08},
      {"owner too long", kRecordOwnerLengthAt, 31},
      {"shown too long", kRecordShownLengthAt, 21},
      {"no balls", kRecordBallCountAt, 0},
      {"too many balls", kRecordBallCountAt, 22},
      {"a ball more than the bytes", kRecordBallCountAt, 3},
      {"bar past its end", kRecordNamesAt + 11 + 4, 17},
      {"key not recorded", kRecordNamesAt + 11 + 6, 'H'},
      {"ball without its release", kRecordNamesAt + 11 + 8, '6'},
      {"release before the end", kRecordNamesAt + 11 + 6, ' '},
      {"keys past the end", kRecordNamesAt + 11 + 10 + 5, 3},
  };
  for (const Case& c : cases) {
    std::string bytes = Golden();
    bytes[c.at] = c.value;
    EXPECT_FALSE(DecodeGameRecord(bytes).has_value()) << c.name;
  }
  const std::string golden = Golden();
  for (size_t n = 0; n < golden.size(); ++n) EXPECT_FALSE(DecodeGameRecord(golden.substr(0, n))) << n;
  EXPECT_FALSE(DecodeGameRecord(golden + '\0'));
}

TEST(GameRecordTest, RecordsPastTheirBoundsAreNotWritten) {
  GameRecord r = TwoBalls();
  // The original keys stay at the end, so the ball still closes with its release and only the
  // number of keys is wrong.
  r.Balls[0].keys.insert(r.Balls[0].keys.begin(), kRecordKeysMax, RecordedKey{'6', 0});
  EXPECT_EQ(EncodeGameRecord(r), "");
  r = TwoBalls();
  r.owner = std::string(31, 'A');
  EXPECT_EQ(EncodeGameRecord(r), "");
  r = TwoBalls();
  r.Balls.assign(22, r.Balls[0]);
  EXPECT_EQ(EncodeGameRecord(r), "");
  r.Balls.resize(21);
  // One key below the limit plus the release fills each ball exactly, so with 21 balls and the
  // longest names this is the largest record allowed.
  for (auto& ball : r.Balls) ball.keys.assign(kRecordKeysMax - 1, RecordedKey{'4', 9}), ball.keys.push_back({' ', 0});
  r.owner = std::string(30, 'A');
  r.shown = std::string(20, 'a');
  const std::string biggest = EncodeGameRecord(r);
  EXPECT_EQ(biggest.size(), kGameRecordMaxBytes);
  EXPECT_EQ(DecodeGameRecord(biggest), r);
}

}  // namespace
}  // namespace lnr
