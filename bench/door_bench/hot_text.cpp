// The code a visit runs, as a linker script that places it together at the head of the door's
// code (.text) (door_bench --hot-text FILE; tools/hot-text.sh writes tools/lnroll-hot-text.ld with it).
// The kernel maps a program's pages some 64 KB around each one a process touches, so code a
// visit runs spread through the whole program maps nearly all of it in every door.
#include <cstdio>
#include <map>
#include <set>

#include "harness.h"
#include "parts.h"

namespace door_bench {

namespace {

// The functions with a cost of their own in callgrind's output (--compress-strings=no,
// --demangle=no) that lie in `binary`.
void RunFunctions(const fs::path& out, const std::string& binary, std::set<std::string>& names) {
  std::ifstream in(out);
  std::string line;
  bool inBinary = false;
  while (std::getline(in, line)) {
    if (line.rfind("ob=", 0) == 0) inBinary = line.substr(3) == binary;
    if (!inBinary || line.rfind("fn=", 0) != 0) continue;
    std::string name = line.substr(3);
    if (size_t tick = name.find('\''); tick != std::string::npos) name.resize(tick);  // 'N: a recursion depth
    names.insert(name);
  }
}

}  // namespace

bool WriteHotText(const std::string& file) {
  GameDir g(0, 0, 0);
  // A board's files as a busy day leaves them (players to sort, replays kept), then a new
  // caller and the same caller back, under callgrind.
  for (int visit = 1; visit <= 30; ++visit) {
    Door d;
    const bool ok = Spawn(d, g.path, 1, "Seeding Caller" + std::to_string(visit)) && OneGameThenLeave(d);
    Kill(d);
    if (!ok) {
      std::fprintf(stderr, "hot text: seeding visit %d failed\n", visit);
      return false;
    }
  }
  std::set<std::string> run;
  for (int visit = 1; visit <= 2; ++visit) {
    fs::path out = g.path / ("callgrind." + std::to_string(visit));
    Door d;
    SpawnOptions opt;
    opt.wrapper = {"valgrind",
                   "--tool=callgrind",
                   "--callgrind-out-file=" + out.string(),
                   "--compress-strings=no",
                   "--demangle=no",
                   "-q"};
    const bool ok = Spawn(d, g.path, 1, "Hot Text", opt) && OneGameThenLeave(d) && d.exitCode == 0;
    Kill(d);
    if (!ok) {
      std::fprintf(stderr, "hot text: visit %d under callgrind failed\n", visit);
      return false;
    }
    RunFunctions(out, fs::canonical(gBinary).string(), run);
  }
  // Every name at a function's address: a constructor's or destructor's section is named after
  // one of its aliases (C1/C2, D1/D2), not always the one callgrind reports.
  std::map<std::string, std::string> addressOf;
  std::map<std::string, std::set<std::string>> namesAt;
  FILE* nm = popen(("nm --defined-only '" + gBinary + "'").c_str(), "r");
  if (!nm) return false;
  char buf[4096];
  while (std::fgets(buf, sizeof buf, nm)) {
    std::istringstream words(buf);
    std::string address, kind, name;
    if (!(words >> address >> kind >> name) || (kind != "t" && kind != "T" && kind != "W" && kind != "w")) continue;
    addressOf[name] = address;
    namesAt[address].insert(name);
  }
  pclose(nm);
  std::set<std::string> sections;
  for (const std::string& name : run) {
    auto at = addressOf.find(name);
    if (at == addressOf.end()) continue;
    for (const std::string& alias : namesAt[at->second])
      if (alias.rfind("_GLOBAL__sub_I_", 0) != 0) sections.insert(".text." + alias);  // in .text.startup
  }
  // The whole of .text, the run code first: a section of its own before it would be code that
  // valgrind's symbol reader, which knows one .text, leaves unnamed.  The rest is the default
  // script's list (ARM's veneers too), so the default .text is left empty and dropped.
  std::ofstream out(file);
  out << "/* lnroll's code, what a visit runs first: written by tools/hot-text.sh (door_bench --hot-text)\n"
         "   from two visits under callgrind.  A function not listed stays where the linker puts it. */\n"
         "SECTIONS\n{\n  .text :\n  {\n    *(.text.startup .text.startup.*)\n";
  for (const std::string& s : sections) out << "    *(" << s << ")\n";
  out << "    *(.text.unlikely .text.*_unlikely .text.unlikely.*)\n"
         "    *(.text.exit .text.exit.*)\n"
         "    *(.text.hot .text.hot.*)\n"
         "    *(SORT(.text.sorted.*))\n"
         "    *(.text .stub .text.* .gnu.linkonce.t.*)\n"
         "    *(.gnu.warning)\n"
         "    *(.glue_7t) *(.glue_7) *(.vfp11_veneer) *(.v4_bx)\n"
         "  }\n}\nINSERT BEFORE .text;\n";
  std::printf("hot text: %zu functions a visit runs, %zu sections listed in %s\n", run.size(), sections.size(),
              file.c_str());
  return static_cast<bool>(out);
}

}  // namespace door_bench
