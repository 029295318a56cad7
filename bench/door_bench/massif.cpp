// Memory: peak heap of one door through a whole game, under valgrind massif (door_bench --only massif).
#include "harness.h"
#include "parts.h"

namespace door_bench {

// 6. Memory: peak heap of one door through a whole game, under valgrind massif.
void BenchMassif() {
  GameDir g(0, 0, 0);
  fs::path out = g.path / "massif.out";
  Door d;
  SpawnOptions opt;
  opt.wrapper = {"valgrind", "--tool=massif", "--massif-out-file=" + out.string(), "-q"};
  if (Spawn(d, g.path, 1, "Massif Caller", opt)) OneGameThenLeave(d);
  Kill(d);
  long peak = -1;
  std::ifstream in(out);
  std::string line;
  long heap = 0;
  while (std::getline(in, line)) {
    if (line.rfind("mem_heap_B=", 0) == 0) heap = std::atol(line.c_str() + 11);
    if (line.rfind("mem_heap_extra_B=", 0) == 0) peak = std::max(peak, heap + std::atol(line.c_str() + 17));
  }
  Row("memory: peak heap through one game",
      peak < 0 ? "not measured" : Fmt("%.1f KB", static_cast<double>(peak) / 1024.0), "< 640 KB",
      Verdict(peak >= 0 && peak < 640 * 1024), "valgrind massif, heap + allocator overhead, menu, one game, exit");
}

}  // namespace door_bench
