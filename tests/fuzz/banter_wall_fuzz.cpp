// The Bowlers Banter with LNROLL.MSG and CENSOR.DAT as any bytes, and a caller whose keys
// are any bytes too: the wall shows, a remark may be posted, and the wall file afterwards
// holds at most sixteen lines of printable characters (colour codes included) and no more.
// Input: wall file, censor file and the caller's keys, between kFileBreak separators; the
// draws of chance are the keys.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>

#include "door/file_lookup.h"
#include "fuzz/fuzz_session.h"
#include "players/banter.h"
#include "players/player_record.h"
#include "players/players_state.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace lnr;
  const auto parts = fuzz::Pieces(fuzz::Bytes(data, size), fuzz::kFileBreak, 3);
  fuzz::ScratchCwd cwd;
  fuzz::CallerSession session;
  ResetPlayersState();
  Config().AliasAllowed = !parts[2].empty() && (parts[2][0] & 1);
  CurrentPlayer().Alias = parts[1].substr(0, 15);
  fuzz::WriteFile("LNROLL.MSG", parts[0]);
  fuzz::WriteFile("CENSOR.DAT", parts[1]);
  session.random.draws = parts[2];
  // The keys, then enough Enters to leave every prompt.
  session.line.Type(parts[2] + "\r\r\r\r");
  try {
    RunBanter();
  } catch (const fuzz::DoorEnded& e) {
    std::fprintf(stderr, "the door ended (code %d)\n", e.code);
    fuzz::Require(false, "staying in the door");
  } catch (const fuzz::OutOfInput&) {
  }
  std::string wall;
  fuzz::Require(ReadFileBytes("LNROLL.MSG", wall).Ok());
  const auto lines = SplitLines(wall);
  // Lines the caller's post rewrote are clean; a wall nobody posted to stays as the sysop left it.
  if (wall != parts[0]) {
    fuzz::Require(lines.size() <= static_cast<size_t>(kBanterWallLines));
    for (const std::string& l : lines)
      for (unsigned char c : l) fuzz::Require(c >= 32 && c != 127);
  }
  ResetPlayersState();
  return 0;
}
