// A finished game as what decides it, kept so that it can be bowled again: the seed each
// ball's pin action drew, and every key that acted on the lane with the time it was taken.
// Everything else (the pins, the comments, the scorecard) follows from these through the game
// code.  The byte form is little-endian, field by field (docs/ARCHITECTURE.md).
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace lnr {

// One key at the approach, with the tenths of a second since the key before (or since the
// previous ball ended), 255 for that long or longer.  The keys: '4' and '6' move the ball,
// ' ' releases it (the curve bar runs), '5' releases a straight ball, 'C' switches the
// commentary, 'R' puts the lane back up (R, and H, O and V after their screens), 'Q' is a
// quit the bowler refused.
struct RecordedKey {
  uint8_t key = ' ';
  uint8_t waitTenths = 0;
  friend bool operator==(const RecordedKey&, const RecordedKey&) = default;
};

struct RecordedBall {
  uint32_t seed = 0;              // the pin action's seed for this ball
  uint8_t barStep = 0;            // the curve bar's block the space stopped it on (0-16, 16 when it ran out)
  std::vector<RecordedKey> keys;  // the last is the release (' ' or '5')
  friend bool operator==(const RecordedBall&, const RecordedBall&) = default;
};

// The board's settings that change how a game plays or looks.
inline constexpr uint8_t kRecordStraightAllowed = 0x01;
inline constexpr uint8_t kRecordCommentaryOn = 0x02;  // at the first ball
inline constexpr uint8_t kRecordPinStyleOne = 0x04;
inline constexpr uint8_t kRecordFlagsKnown = 0x07;

struct GameRecord {
  uint8_t flags = 0;
  int16_t score = 0;
  int16_t HighGame = 0, Average = 0;  // the bowler's, as the panel showed them
  uint16_t year = 2000;
  uint8_t month = 1, day = 1, hour = 0, minute = 0;  // when the last ball fell
  uint16_t curveMs = 0, ballMs = 0, messageMs = 0;   // the pace it was bowled at
  std::string owner;                                 // the player file's name, <= 30
  std::string shown;                                 // the name on the panel, <= 20
  std::vector<RecordedBall> Balls;                   // 1-21
  friend bool operator==(const GameRecord&, const GameRecord&) = default;
};

inline constexpr uint8_t kGameRecordVersion = 1;
inline constexpr size_t kRecordOwnerMax = 30, kRecordShownMax = 20;
inline constexpr size_t kRecordBallsMax = 21;
inline constexpr size_t kRecordKeysMax = 255;  // a ball with more is not kept
inline constexpr uint8_t kRecordBarSteps = 17;

// Offsets of the fixed head; the names follow at kRecordNamesAt, then the balls, each
// kRecordBallHead bytes (seed u32, bar step u8, key count u8) and two bytes a key.
inline constexpr size_t kRecordVersionAt = 0, kRecordFlagsAt = 1, kRecordScoreAt = 2, kRecordHighGameAt = 4,
                        kRecordAverageAt = 6, kRecordYearAt = 8, kRecordMonthAt = 10, kRecordDayAt = 11,
                        kRecordHourAt = 12, kRecordMinuteAt = 13, kRecordCurveMsAt = 14, kRecordBallMsAt = 16,
                        kRecordMessageMsAt = 18, kRecordOwnerLengthAt = 20, kRecordShownLengthAt = 21,
                        kRecordBallCountAt = 22, kRecordNamesAt = 23;
inline constexpr size_t kRecordBallHead = 6;
inline constexpr size_t kGameRecordMaxBytes = kRecordNamesAt + kRecordOwnerMax + kRecordShownMax +
                                              kRecordBallsMax * (kRecordBallHead + 2 * kRecordKeysMax);

// Whether a record can be written: names, balls and keys within their bounds, every ball
// ending on its release and holding only the recorded keys.
bool GameRecordFits(const GameRecord& record);
// The bytes of a record that fits (empty for one that does not).
std::string EncodeGameRecord(const GameRecord& record);
// The record in bytes (exactly one record, nothing after it); nothing when they are not a
// record this version writes.
std::optional<GameRecord> DecodeGameRecord(std::string_view bytes);

}  // namespace lnr
