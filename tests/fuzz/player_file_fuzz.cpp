// PLAYER.DAT as a whole file of any bytes (a torn tail, more than a hundred records, wild
// counters): the standings read, sort by every category largest first, and make last
// month's winners file, and finding a player by name looks at whole records only.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>

#include "fuzz/fuzz_session.h"
#include "players/player_file.h"
#include "players/winners.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace lnr;
  fuzz::ScratchCwd cwd;
  const std::string_view bytes = fuzz::Bytes(data, size);
  fuzz::WriteFile(kPlayerFile, bytes);
  static StandingsTable table;
  int count = 0;
  fuzz::Require(ReadStandingsTable(table, count).Ok(), "the file reading");
  fuzz::Require(count == static_cast<int>(size / kPlayerRecordSize), "one standings slot per whole record");
  fuzz::Require(table.Slots() == std::max(count, kStandingsSlots), "no fewer than 100 slots");
  for (int category = 1; category <= 8; ++category) {
    const StandingsField field = CategoryField(category);
    SortStandings(table, field);
    for (int slot = 1; slot < table.Slots(); ++slot)
      fuzz::Require(FieldValue(table[static_cast<size_t>(slot)], field) >=
                        FieldValue(table[static_cast<size_t>(slot + 1)], field),
                    "the standings sorted largest first");
  }
  (void)WinnersFileText(table, true);
  int64_t index = 0;
  const std::string name = size >= kPlayerRecordSize ? DecodePlayerRecord(bytes).Name : "NOBODY";
  fuzz::Require(FindPlayer(name, index).Ok(), "the file searching");
  fuzz::Require(index < static_cast<int64_t>(size / kPlayerRecordSize), "a found record being whole");
  return 0;
}
