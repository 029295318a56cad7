#include "players/speed_files.h"

#include "door/door_config.h"
#include "players/file_error.h"

namespace lnr {

void LoadSpeedSettings() {
  FileStatus read = ReadSpeedSettings(Speed(), Caller().ConnectSpeed);
  if (!read.Ok()) StopOnFileError(kBallSpeedFile, "reading", read.Error);
}

}  // namespace lnr
