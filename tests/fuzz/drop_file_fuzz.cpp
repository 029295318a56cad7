// Every text drop-file reader: the first byte picks the board type, the rest is the file.
// Whatever the file holds, the caller's names come out upper case and within their fields.
#include <cstddef>
#include <cstdint>
#include <string>

#include "door/control_file.h"
#include "door/drop_files.h"
#include "door/file_lookup.h"
#include "fuzz/fuzz_session.h"

namespace {
constexpr uint8_t kTextTypes[] = {
    lnr::kDropQuick,   lnr::kDropRbbs,     lnr::kDropWwiv, lnr::kDropPhoenix, lnr::kDropDorinfo1,
    lnr::kDropDoorSys, lnr::kDropSpitfire, lnr::kDrop2am,  lnr::kDropTribbs,  lnr::kDropDoor32,
};

// DOOR32.SYS names a descriptor; the input decides what it is, no real one is looked at.
bool OddIsSocket(int fd) { return fd % 2 != 0; }
bool ThreeIsTerminal(int fd) { return fd % 3 == 0; }
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace lnr;
  if (size == 0) return 0;
  const uint8_t type = kTextTypes[data[0] % std::size(kTextTypes)];
  DoorConfig config;
  SetControlDefaults(config);
  config.DropFileType = type;
  config.MaxMinutes = 90;
  CallerInfo caller;
  const std::string file(fuzz::Bytes(data + 1, size - 1));
  if (type == kDropDoor32)
    ReadDoor32Sys(SplitLines(file), HandleProbe{OddIsSocket, ThreeIsTerminal}, config, caller);
  else
    fuzz::Require(ParseDropFile(type, file, config, caller));
  FinishDropFile(config, caller);
  fuzz::Require(caller.FirstName.size() <= 31 && caller.LastName.size() <= 31);
  fuzz::Require(caller.MinutesLeft <= 90);
  fuzz::Require(config.NodeNumber != 0);
  for (char c : caller.FirstName + caller.LastName) fuzz::Require(!(c >= 'a' && c <= 'z'));
  return 0;
}
