#include "game/replay.h"

#include <algorithm>

#include "door/door_config.h"
#include "door/door_io.h"
#include "game/game_driver.h"
#include "game/game_keys.h"
#include "game/game_state.h"
#include "game/scorecard.h"
#include "players/player_file.h"
#include "players/player_record.h"
#include "players/speed_files.h"

namespace lnr {

namespace {

constexpr int64_t kTenth = 100;

// Thrown from the replay's keys when the watcher presses one; caught where the replay began.
struct ReplayLeft {};

uint8_t Tenths(int64_t ms) { return static_cast<uint8_t>(std::clamp<int64_t>(ms / kTenth, 0, 255)); }

uint16_t Pace(int ms) { return static_cast<uint16_t>(std::clamp(ms, 0, 65535)); }

}  // namespace

GameRecorder::GameRecorder(ThrowKeys& keys, Random& inner) : keys_(keys), inner_(inner) {
  const DoorConfig& cfg = Config();
  record_.flags = static_cast<uint8_t>((cfg.StraightAllowed ? kRecordStraightAllowed : 0) |
                                       (cfg.CommentaryOn ? kRecordCommentaryOn : 0) |
                                       (cfg.PinStyleOne ? kRecordPinStyleOne : 0));
  record_.curveMs = Pace(CurveDelay());
  record_.ballMs = Pace(BallDelay());
  record_.messageMs = Pace(MessageDelay());
  lastMs_ = DoorClock().MonotonicMs();
}

RecordedBall& GameRecorder::Open() {
  if (!open_) {
    record_.Balls.emplace_back();
    open_ = true;
  }
  return record_.Balls.back();
}

void GameRecorder::Note(uint8_t key) {
  const int64_t now = DoorClock().MonotonicMs();
  RecordedBall& ball = Open();
  if (ball.keys.size() == kRecordKeysMax) overflow_ = true;
  if (!overflow_) ball.keys.push_back({key, Tenths(now - lastMs_)});
  lastMs_ = now;
}

uint8_t GameRecorder::ApproachKey() {
  // A ball's first key waited from when the lane was ready for it.
  if (!open_) lastMs_ = DoorClock().MonotonicMs();
  const uint8_t key = keys_.ApproachKey();
  // Keys that placed or released the ball; a 5 only where it releases.
  if (key == '4' || key == '6' || key == ' ' || (key == '5' && Config().StraightAllowed)) Note(key);
  return key;
}

GameKeyOutcome GameRecorder::GameKeyPressed(uint8_t key) {
  const GameKeyOutcome outcome = keys_.GameKeyPressed(key);
  // Help, banter and statistics are the bowler's own screens: a replay puts the lane back up
  // where they did.
  if (key == 'C')
    Note('C');
  else if (outcome == GameKeyOutcome::BallReset)
    Note('R');
  else if (key == 'Q')
    Note('Q');  // a Q that came back was refused
  return outcome;
}

bool GameRecorder::BarStops(int step) {
  const bool stops = keys_.BarStops(step);
  if (stops || step + 1 == kRecordBarSteps) Open().barStep = static_cast<uint8_t>(step);
  return stops;
}

void GameRecorder::Seed(uint32_t seed) {
  if (open_) record_.Balls.back().seed = seed;
  open_ = false;
  inner_.Seed(seed);
}

std::optional<GameRecord> GameRecorder::Finish(int score) const {
  if (overflow_) return std::nullopt;
  GameRecord r = record_;
  r.score = static_cast<int16_t>(score);
  const PlayerRecord& player = CurrentPlayer();
  r.owner = player.Name.substr(0, kRecordOwnerMax);
  r.shown = DisplayName().substr(0, kRecordShownMax);
  r.HighGame = player.HighGame;
  r.Average = player.Average;
  const DateTime now = DoorClock().Now();
  r.year = static_cast<uint16_t>(now.year);
  r.month = static_cast<uint8_t>(now.month);
  r.day = static_cast<uint8_t>(now.day);
  r.hour = static_cast<uint8_t>(now.hour);
  r.minute = static_cast<uint8_t>(now.minute);
  if (!GameRecordFits(r)) return std::nullopt;
  return r;
}

ReplayKeys::ReplayKeys(const GameRecord& record, Random& inner, int faster)
    : record_(record), inner_(inner), faster_(std::max(faster, 1)) {}

const RecordedBall* ReplayKeys::Ball() const {
  return keyBall_ < record_.Balls.size() ? &record_.Balls[keyBall_] : nullptr;
}

uint8_t ReplayKeys::ApproachKey() {
  const RecordedBall* ball = Ball();
  // A record that ends before its game does rolls the rest down the middle.
  RecordedKey key = ball && key_ < ball->keys.size() ? ball->keys[key_] : RecordedKey{' ', 0};
  ++key_;
  Wait(static_cast<int>(key.waitTenths * kTenth / faster_));
  GameKey() = key.key;
  GameKeyText().assign(1, static_cast<char>(key.key));
  return key.key;
}

GameKeyOutcome ReplayKeys::GameKeyPressed(uint8_t key) {
  switch (key) {
    case 'C': ToggleCommentary(); return GameKeyOutcome::BallStays;
    case 'R': RedrawGameScreen(); return GameKeyOutcome::BallReset;
    case 'Q': ShowRefusedQuit(); return GameKeyOutcome::BallStays;
    default: return GameKeyOutcome::Ignored;
  }
}

void ReplayKeys::Wait(int ms) {
  // The watcher's key ends the replay; the wait goes in slices so that it is seen soon.
  for (;;) {
    if (DoorKeyPressed()) {
      DoorReadKey();
      throw ReplayLeft{};
    }
    if (ms <= 0) return;
    const int slice = std::min(ms, 100);
    DoorDelay(slice);
    ms -= slice;
  }
}

bool ReplayKeys::BarStops(int step) {
  if (DoorKeyPressed()) Wait(0);
  const RecordedBall* ball = Ball();
  const bool stops = !ball || step >= ball->barStep;
  if (stops) GameKeyText().assign(1, ' ');
  return stops;
}

void ReplayKeys::Seed(uint32_t seed) {
  // The ball's keys are over once its pin action seeds.
  if (seedBall_ < record_.Balls.size()) seed = record_.Balls[seedBall_].seed;
  ++seedBall_;
  keyBall_ = seedBall_;
  key_ = 0;
  inner_.Seed(seed);
}

namespace {

// What a replay borrows of the caller's, put back when it ends (or when the door ends
// during it).
struct Borrowed {
  PlayerRecord player;
  DoorConfig config;
  SpeedSettings speed;
  GameState game;
  GameFlags flags;
  Random* random;
};
Borrowed* borrowed = nullptr;

void GiveBack() {
  if (!borrowed) return;
  CurrentPlayer() = borrowed->player;
  Config() = borrowed->config;
  Speed() = borrowed->speed;
  Game() = borrowed->game;
  Flags() = borrowed->flags;
  SetDoorRandom(borrowed->random);
  borrowed = nullptr;
}

struct ReplayScope {
  explicit ReplayScope(Borrowed& b) { borrowed = &b; }
  ~ReplayScope() { GiveBack(); }
};

}  // namespace

void DrawFreshGameScreen() {
  DoorSetColor(7, 0);
  DoorClearScreen();
  RedrawGameScreen();
}

bool BowlReplay(const GameRecord& record, int faster) {
  faster = std::max(faster, 1);
  Borrowed saved{CurrentPlayer(), Config(), Speed(), Game(), Flags(), &DoorRandom()};
  const ReplayScope scope(saved);
  ReplayKeys keys(record, *saved.random, faster);
  SetDoorRandom(&keys);

  PlayerRecord bowler;
  bowler.Name = record.owner;
  bowler.Alias = record.shown;
  bowler.HighGame = record.HighGame;
  bowler.Average = record.Average;
  CurrentPlayer() = bowler;
  DoorConfig& cfg = Config();
  cfg.AliasAllowed = true;  // the panel and the comments name the bowler as the game did
  cfg.StraightAllowed = (record.flags & kRecordStraightAllowed) != 0;
  cfg.CommentaryOn = (record.flags & kRecordCommentaryOn) != 0;
  cfg.PinStyleOne = (record.flags & kRecordPinStyleOne) != 0;
  Speed().CurveDelay = record.curveMs / faster;
  Speed().BallDelay = record.ballMs / faster;
  Speed().MessageDelay = static_cast<uint16_t>(record.messageMs / faster);

  Game() = GameState{};
  Flags() = GameFlags{};
  DrawFreshGameScreen();
  try {
    BowlBalls(keys, false);
  } catch (const ReplayLeft&) {
    return false;
  }
  // The card ends as the game's did: its Total from the pins just bowled again.
  ShowFinalScore(Game().Total[10]);
  return true;
}

void EndAnyReplay() { GiveBack(); }

}  // namespace lnr
