// What the fuzz targets share: the input cut into pieces, a scratch working directory for the
// readers that open files by name, and a door session on a memory line whose end (DoorExit)
// or wait for keys that never come is caught instead of ending or hanging the run.
#pragma once
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>
#include <vector>

#include "door/clock.h"
#include "door/door_config.h"
#include "door/door_io.h"
#include "door/door_state.h"
#include "door/line/memory_line.h"
#include "door/local/ansi_screen.h"
#include "door/local/console.h"
#include "door/local/keyboard.h"
#include "door/supervision.h"
#include "support/fake_clock.h"
#include "support/temp_dir.h"

namespace lnr::fuzz {

inline std::string_view Bytes(const uint8_t* data, size_t size) { return {reinterpret_cast<const char*>(data), size}; }

// The input split at every occurrence of a separator (kept out of the pieces); missing pieces
// read as empty, so any input gives `count` pieces.
inline std::vector<std::string> Pieces(std::string_view in, std::string_view sep, size_t count) {
  std::vector<std::string> out;
  while (out.size() + 1 < count) {
    size_t at = in.find(sep);
    if (at == std::string_view::npos) break;
    out.emplace_back(in.substr(0, at));
    in.remove_prefix(at + sep.size());
  }
  out.emplace_back(in);
  out.resize(count);
  return out;
}

// The separator the multi-file targets' inputs use between files.
inline constexpr std::string_view kFileBreak = "\n--8<--\n";

inline void WriteFile(const std::string& name, std::string_view bytes) {
  std::ofstream out(name, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

// While alive, the working directory is a private scratch directory of this process (made
// once, removed at exit), emptied on entry.
class ScratchCwd {
 public:
  ScratchCwd() : old_(std::filesystem::current_path()) {
    static const std::filesystem::path dir = MakeDir();
    for (const auto& e : std::filesystem::directory_iterator(dir)) std::filesystem::remove_all(e.path());
    std::filesystem::current_path(dir);
  }
  ~ScratchCwd() { std::filesystem::current_path(old_); }
  ScratchCwd(const ScratchCwd&) = delete;
  ScratchCwd& operator=(const ScratchCwd&) = delete;

 private:
  static std::filesystem::path MakeDir() {
    static std::string made;
    made = test::MakeTempDir("lnr_fuzz");
    if (made.empty()) std::abort();
    std::atexit([] {
      std::error_code ec;
      std::filesystem::remove_all(made, ec);
    });
    return made;
  }
  std::filesystem::path old_;
};

struct DoorEnded {
  int code;
};
struct OutOfInput {};

// Chance from the input's own bytes, so a run is reproducible from its input alone.
class ByteRandom final : public Random {
 public:
  void Seed(uint32_t) override {}
  int Next(int n) override {
    if (n <= 0) return 0;
    int v = draws.empty() ? 0 : static_cast<unsigned char>(draws[at++ % draws.size()]);
    return v % n;
  }
  std::string draws;
  size_t at = 0;
};

// A remote caller's session on a memory line: what the caller types is queued on the line.
class CallerSession {
 public:
  CallerSession() {
    ResetDoorState();
    Session().LocalSession = false;
    Session().LocalAnsiActive = true;
    Session().AnsiCaller = true;
    Caller().FirstName = "FUZZ";
    Caller().LastName = "CALLER";
    Caller().MinutesLeft = 60;
    // Time stands still except when the door pauses; a pause with nothing left to read means
    // the door waits for a key the caller will never send.
    clock.now = DateTime{2026, 3, 14, 12, 0, 0};
    clock.ticking = true;
    clock.onSleep = [this](int64_t ms) {
      if (line.input.empty() && ms - lastInputMs > 60000) throw OutOfInput{};
      if (!line.input.empty()) lastInputMs = ms;
    };
    SetDoorLine(&line);
    SetLocalKeyboard(&keyboard);
    SetDoorClock(&clock);
    SetDoorRandom(&random);
    ResetExitSequence();
    SetProcessEnd([](int code) { throw DoorEnded{code}; });
  }
  ~CallerSession() {
    SetProcessEnd(nullptr);
    SetDoorLine(nullptr);
    SetLocalKeyboard(nullptr);
    SetDoorClock(nullptr);
    SetDoorRandom(nullptr);
    ResetDoorState();
  }
  CallerSession(const CallerSession&) = delete;
  CallerSession& operator=(const CallerSession&) = delete;

  MemoryLine line;
  QueueKeyboard keyboard;
  test::FakeClock clock;
  ByteRandom random;
  int64_t lastInputMs = 0;
};

}  // namespace lnr::fuzz

namespace lnr::fuzz {
// A property of the reader that must hold for every input; a failure is a finding.
inline void Require(bool holds, const char* what = "a property of the reader") {
  if (holds) return;
  std::fprintf(stderr, "fuzz target: %s does not hold\n", what);
  std::abort();
}
}  // namespace lnr::fuzz
