// The three pauses that set the pace of the game, tuned by the sysop in MSGDELAY.CTL and
// BALLSPD.CTL (one line per connect speed).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "files/shared_file.h"

namespace lnr {

struct SpeedSettings {
  uint16_t MessageDelay = 2000;               // ms a game message stays on screen
  int BallDelay = 30;                         // ms per step of the ball's roll
  int CurveDelay = 70;                        // ms per step of the curve bar
  std::string SpeedText;                      // connect speed for the sysop's F3 line
  std::string ballDelayText, curveDelayText;  // the two pauses as text, <= 6 each
  bool ballSpeedFileUsed = false;
};

SpeedSettings& Speed();
int MessageDelay();
int BallDelay();
int CurveDelay();

// Reads MSGDELAY.CTL (creating it when missing) and the caller's line of BALLSPD.CTL; a read
// error inside BALLSPD.CTL ends the run.
void LoadSpeedSettings();
// The same into speed for a connect speed, giving the BALLSPD.CTL read error instead.
FileStatus ReadSpeedSettings(SpeedSettings& speed, uint16_t connectSpeed);
extern const char kBallSpeedFile[];

// The pure rules behind it.
struct BallSpeedPair {
  int Ball = 0;
  int Curve = 0;
  friend bool operator==(const BallSpeedPair&, const BallSpeedPair&) = default;
};
int BallSpeedLineFor(uint16_t connectSpeed);  // 1-16
BallSpeedPair BuiltInBallSpeed(int line);
BallSpeedPair ParseBallSpeedLine(std::string_view line);
uint16_t ParseMessageDelay(std::string_view firstLine);  // 2000 when it holds no number
std::string ConnectSpeedText(uint16_t connectSpeed);
// Line n (from 1) of a text, without its line end; empty past the end.
std::string NthLine(std::string_view text, int n);

extern const char kMessageDelayFile[];  // "MSGDELAY.CTL"
extern const char kMessageDelayFileText[];

}  // namespace lnr
