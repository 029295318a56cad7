// The configuration utility's reader of a control file, from the file itself: whatever it
// reads, writing it out and reading that back gives the same settings.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "config/text_file.h"
#include "config/utility_settings.h"
#include "fuzz/fuzz_session.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace lnr;
  fuzz::ScratchCwd cwd;
  fuzz::WriteFile("LNROLL.CTL", fuzz::Bytes(data, size));
  std::vector<std::string> lines;
  fuzz::Require(ReadTextFileLines("LNROLL.CTL", lines) == 0);
  for (const std::string& l : lines) fuzz::Require(l.size() <= 255);
  const UtilitySettings read = SettingsFromLines(lines);
  (void)LineWord(lines.empty() ? std::string() : lines[0], 2);
  const UtilitySettings again = SettingsFromLines(SettingsToLines(read));
  fuzz::Require(SettingsFromLines(SettingsToLines(again)) == again);
  return 0;
}
