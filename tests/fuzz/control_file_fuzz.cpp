// The game's control-file reader: any text applied over the defaults gives a status and a
// configuration whose texts are within their keys' widths (a longer value is left out).
#include <cstddef>
#include <cstdint>
#include <string>

#include "door/control_file.h"
#include "door/control_syntax.h"
#include "door/file_lookup.h"
#include "fuzz/fuzz_session.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace lnr;
  const std::string text(fuzz::Bytes(data, size));
  DoorConfig config;
  SetControlDefaults(config);
  const ControlStatus status = ApplyControlLines(SplitLines(text), config);
  fuzz::Require(status == ControlStatus::Ok || status == ControlStatus::InvalidParameter);
  fuzz::Require(config.SysopFirst.size() <= 31 && config.SysopLast.size() <= 31);
  fuzz::Require(config.BbsName.size() <= 71);
  fuzz::Require(config.AnsiBulletin.size() <= 80 && config.htmlBulletin.size() <= 80 && config.leagueOut.size() <= 128);
  for (const std::string& l : SplitLines(text)) {
    auto parsed = ParseControlLine(l);
    if (parsed) fuzz::Require(!parsed->key.empty() && parsed->valueText.size() <= 255);
    (void)ReadDecimal(l);
  }
  return 0;
}
