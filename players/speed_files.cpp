/*
 * Fills the shared speed settings for the caller's connect speed, stops the run on a returned
 * error, and only then copies the texts into the supervision state.
 */
#include "players/speed_files.h"

#include "door/door_config.h"
#include "door/supervision.h"
#include "players/file_error.h"

namespace lnr {

void LoadSpeedSettings() {
  FileStatus read = ReadSpeedSettings(Speed(), Caller().ConnectSpeed);
  if (!read.Ok()) StopOnFileError(kBallSpeedFile, "reading", read.error);
  // What the sysop's F3 line shows.
  SupervisionState& shown = Supervision();
  shown.speedFileUsed = Speed().ballSpeedFileUsed;
  shown.ballText = Speed().ballDelayText;
  shown.curveText = Speed().curveDelayText;
  shown.SpeedText = Speed().SpeedText;
}

}  // namespace lnr
