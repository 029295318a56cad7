// The door's switches as the BBS hands them over: the input is the argument list, NUL
// between arguments.  Whatever is given, the parsed switches keep their limits and apply.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "door/command_line.h"
#include "door/control_file.h"
#include "fuzz/fuzz_session.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace lnr;
  std::vector<std::string> args;
  std::string_view in = fuzz::Bytes(data, size);
  while (!in.empty()) {
    const size_t end = std::min(in.find('\0'), in.size());
    args.emplace_back(in.substr(0, end));
    in.remove_prefix(std::min(end + 1, in.size()));
  }
  const CommandLine cmd = ParseCommandLine(args);
  fuzz::Require(cmd.controlSuffix.size() <= 2, "the /M suffix within two characters");
  if (cmd.DropFilePath && !cmd.DropFilePath->empty())
    fuzz::Require(cmd.DropFilePath->back() == '/', "the /P path ending in a slash");
  DoorConfig config;
  SetControlDefaults(config);
  ApplyCommandLine(cmd, config);
  (void)ControlFileNameWith("LNROLL.CTL", cmd.controlSuffix);
  return 0;
}
