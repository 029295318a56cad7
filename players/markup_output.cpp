// The colour-code markup written through the door output.
#include "door/door_io.h"
#include "players/markup.h"

namespace lnr {

namespace {

void WriteRuns(std::string_view text, bool endLine) {
  std::vector<CodedRun> runs = ScanCodedText(text);
  for (size_t i = 0; i < runs.size(); ++i) {
    if (runs[i].fore >= 0) DoorSetForeground(runs[i].fore);
    // The last run is written as a line even when its text is empty, or the line would not end.
    // ScanCodedText gives at least one run, so empty text still ends a line.
    if (endLine && i + 1 == runs.size())
      DoorWriteLine(runs[i].text);
    else if (!runs[i].text.empty())
      DoorWrite(runs[i].text);
  }
}

}  // namespace

void DoorWriteCoded(std::string_view text) { WriteRuns(text, false); }
void DoorWriteCodedLine(std::string_view text) { WriteRuns(text, true); }

}  // namespace lnr
