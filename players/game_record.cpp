/*
 * Packs a recorded game into a byte string and unpacks it again. The bytes are a fixed head with
 * the lengths, two names, then each ball with its seed, bar step and keys, so the Put calls and
 * the Reader calls must keep the same order. GameRecordFits guards both directions: a record that
 * breaks its rules encodes to an empty string and decodes to no value.
 */
#include "players/game_record.h"

namespace lnr {

namespace {

bool KnownKey(uint8_t key) {
  switch (key) {
    case '4':
    case '6':
    case ' ':
    case '5':
    case 'C':
    case 'R':
    case 'Q': return true;
    default: return false;
  }
}
bool Release(uint8_t key) { return key == ' ' || key == '5'; }

bool BallFits(const RecordedBall& ball) {
  if (ball.keys.empty() || ball.keys.size() > kRecordKeysMax || ball.barStep >= kRecordBarSteps) return false;
  for (size_t i = 0; i < ball.keys.size(); ++i) {
    const uint8_t key = ball.keys[i].key;
    // The release key must be the last key and may not come earlier: '4', '6', space fits, while
    // '4', '6' or '4', space, '6' does not.
    if (!KnownKey(key) || Release(key) != (i + 1 == ball.keys.size())) return false;
  }
  return true;
}

// Keeps the low eight bits only. The wider forms build on it, low byte first on any machine:
// 0x1234 is stored as 34 12.
void Put8(std::string& out, uint32_t v) { out.push_back(static_cast<char>(v & 0xFF)); }
void Put16(std::string& out, uint32_t v) {
  Put8(out, v);
  Put8(out, v >> 8);
}
void Put32(std::string& out, uint32_t v) {
  Put16(out, v & 0xFFFF);
  Put16(out, v >> 16);
}

// Reads forward through the bytes; every read past the end fails the whole decode.
class Reader {
 public:
  explicit Reader(std::string_view bytes) : bytes_(bytes) {}
  // The reading methods do not check the length themselves, so Has must cover the bytes before
  // they are read. Subtracting avoids the overflow that at_ + n could have.
  bool Has(size_t n) const { return bytes_.size() - at_ >= n; }
  uint8_t U8() { return static_cast<uint8_t>(bytes_[at_++]); }
  uint16_t U16() {
    // Read in a statement of its own, since the order of two U8 calls within one expression is not
    // fixed.
    uint16_t lo = U8();
    return static_cast<uint16_t>(lo | U8() << 8);
  }
  uint32_t U32() {
    uint32_t lo = U16();
    return lo | static_cast<uint32_t>(U16()) << 16;
  }
  std::string Text(size_t n) {
    std::string s(bytes_.substr(at_, n));
    at_ += n;
    return s;
  }
  bool AtEnd() const { return at_ == bytes_.size(); }

 private:
  std::string_view bytes_;
  size_t at_ = 0;
};

}  // namespace

bool GameRecordFits(const GameRecord& r) {
  if (r.owner.size() > kRecordOwnerMax || r.shown.size() > kRecordShownMax) return false;
  if (r.Balls.empty() || r.Balls.size() > kRecordBallsMax || (r.flags & ~kRecordFlagsKnown) != 0) return false;
  for (const RecordedBall& ball : r.Balls)
    if (!BallFits(ball)) return false;
  return true;
}

std::string EncodeGameRecord(const GameRecord& r) {
  if (!GameRecordFits(r)) return {};
  std::string out;
  Put8(out, kGameRecordVersion);
  Put8(out, r.flags);
  // Signed values pass through uint16_t: -1 is stored as FF FF, and the int16_t cast in
  // DecodeGameRecord brings it back.
  Put16(out, static_cast<uint16_t>(r.score));
  Put16(out, static_cast<uint16_t>(r.HighGame));
  Put16(out, static_cast<uint16_t>(r.Average));
  Put16(out, r.year);
  Put8(out, r.month);
  Put8(out, r.day);
  Put8(out, r.hour);
  Put8(out, r.minute);
  Put16(out, r.curveMs);
  Put16(out, r.ballMs);
  Put16(out, r.messageMs);
  // Lengths and counts get one byte each, so their limits must stay below 256.
  Put8(out, static_cast<uint32_t>(r.owner.size()));
  Put8(out, static_cast<uint32_t>(r.shown.size()));
  Put8(out, static_cast<uint32_t>(r.Balls.size()));
  out += r.owner;
  out += r.shown;
  for (const RecordedBall& ball : r.Balls) {
    Put32(out, ball.seed);
    Put8(out, ball.barStep);
    Put8(out, static_cast<uint32_t>(ball.keys.size()));
    for (const RecordedKey& key : ball.keys) {
      Put8(out, key.key);
      Put8(out, key.waitTenths);
    }
  }
  return out;
}

std::optional<GameRecord> DecodeGameRecord(std::string_view bytes) {
  if (bytes.size() > kGameRecordMaxBytes) return std::nullopt;
  Reader in(bytes);
  // One check covers the head's 23 bytes, so a field added to it must also raise kRecordNamesAt.
  if (!in.Has(kRecordNamesAt) || in.U8() != kGameRecordVersion) return std::nullopt;
  GameRecord r;
  r.flags = in.U8();
  r.score = static_cast<int16_t>(in.U16());
  r.HighGame = static_cast<int16_t>(in.U16());
  r.Average = static_cast<int16_t>(in.U16());
  r.year = in.U16();
  r.month = in.U8();
  r.day = in.U8();
  r.hour = in.U8();
  r.minute = in.U8();
  r.curveMs = in.U16();
  r.ballMs = in.U16();
  r.messageMs = in.U16();
  const size_t ownerLength = in.U8(), shownLength = in.U8(), balls = in.U8();
  if (ownerLength > kRecordOwnerMax || shownLength > kRecordShownMax || balls > kRecordBallsMax) return std::nullopt;
  if (!in.Has(ownerLength + shownLength)) return std::nullopt;
  r.owner = in.Text(ownerLength);
  r.shown = in.Text(shownLength);
  r.Balls.reserve(balls);
  for (size_t b = 0; b < balls; ++b) {
    if (!in.Has(kRecordBallHead)) return std::nullopt;
    RecordedBall ball;
    ball.seed = in.U32();
    ball.barStep = in.U8();
    const size_t keys = in.U8();
    // Each key takes two bytes, so five keys need ten. A ball with no keys gets past here and is
    // refused by GameRecordFits at the end.
    if (!in.Has(2 * keys)) return std::nullopt;
    ball.keys.resize(keys);
    for (RecordedKey& key : ball.keys) {
      key.key = in.U8();
      key.waitTenths = in.U8();
    }
    r.Balls.push_back(std::move(ball));
  }
  // Leftover bytes refuse the record, and GameRecordFits tests what the loop did not: flags, bar
  // steps, key order and at least one ball.
  if (!in.AtEnd() || !GameRecordFits(r)) return std::nullopt;
  return r;
}

}  // namespace lnr
