// The configuration utility's reader of a control file, from the file itself: whatever it
// reads, once written out, reads back the same ever after, and the door reads the written
// file to the settings it read from the file itself.  (Stray CRs inside a line are
// left out of that: the line parser drops CRs at a line's end, so a value ending in one
// loses it on the next read, as the game's reader does too.)
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "door/control_file.h"
#include "fuzz/fuzz_session.h"
#include "lnrcfg/text_file.h"
#include "lnrcfg/utility_settings.h"
#include "support/door_honoured.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace lnr;
  fuzz::ScratchCwd cwd;
  fuzz::WriteFile("LNROLL.CTL", fuzz::Bytes(data, size));
  std::vector<std::string> lines;
  fuzz::Require(ReadTextFileLines("LNROLL.CTL", lines).Ok());
  const UtilitySettings read = SettingsFromLines(lines);
  (void)LineWord(lines.empty() ? std::string() : lines[0], 2);
  for (const std::string& l : lines)
    if (l.find('\r') != std::string::npos) return 0;
  DoorConfig direct, saved;
  SetControlDefaults(direct);
  SetControlDefaults(saved);
  const ControlStatus status = ApplyControlLines(lines, direct);
  fuzz::Require(ApplyControlLines(SettingsToLines(read), saved) == status, "the door stops at the same word");
  if (!read.ColoursSet) {  // a file without colours is saved with the utility's own
    direct.Colour1 = 11, direct.Colour2 = 15, direct.Colour3 = 0, direct.Colour4 = 4;
  }
  if (status == ControlStatus::Ok)
    fuzz::Require(test::DoorHonoured(direct) == test::DoorHonoured(saved), "the door reads the saved file alike");
  const UtilitySettings again = SettingsFromLines(SettingsToLines(read));
  fuzz::Require(SettingsFromLines(SettingsToLines(again)) == again, "the written settings reading back");
  return 0;
}
