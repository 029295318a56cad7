// PCBoard's 128-byte records (1.2, 1.4 and 1.5 with the RIP flag), whose numbers include
// Microsoft Binary Format reals: a short record is refused, anything else reads.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <string>

#include "door/control_file.h"
#include "door/drop_files.h"
#include "fuzz/fuzz_session.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace lnr;
  if (size == 0) return 0;
  const std::string record(fuzz::Bytes(data + 1, size - 1));
  const int kind = data[0] % 3;
  DoorConfig config;
  SetControlDefaults(config);
  config.MaxMinutes = 60;
  CallerInfo caller;
  bool read = false;
  if (kind == 0) read = ReadPcboard12(record, config, caller);
  if (kind == 1) read = ReadPcboard14(record, false, config, caller);
  if (kind == 2) read = ReadPcboard14(record, true, config, caller);
  fuzz::Require(read == (record.size() >= kPcboardRecordSize));
  if (read) {
    FinishDropFile(config, caller);
    fuzz::Require(caller.FirstName.size() <= 31 && caller.LastName.size() <= 31);
    fuzz::Require(caller.MinutesLeft <= 60);
  }
  // Every 4-byte window as a real: finite, and the sign bit gives the sign.
  for (size_t i = 0; i + 4 <= record.size(); ++i) {
    const auto* b = reinterpret_cast<const uint8_t*>(record.data() + i);
    const double v = MbfToDouble(b);
    fuzz::Require(std::isfinite(v));
    if (b[3] != 0) fuzz::Require((v < 0) == ((b[2] & 0x80) != 0));
  }
  return 0;
}
