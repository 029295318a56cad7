// A replay bowler lent to the standings' Replays for one test's time: it notes each game asked
// for (its owner and the pace) instead of bowling it, and is taken back after.
#pragma once

#include <string>
#include <vector>

#include "players/replay_menu.h"

namespace lnr::test {

struct ReplayBowlerLent {
  struct Call {
    std::string owner;
    int faster;
  };
  ReplayBowlerLent() {
    Calls().clear();
    ReplayBowlerHook() = [](const GameRecord& r, int faster) {
      Calls().push_back({r.owner, faster});
      return true;
    };
  }
  ~ReplayBowlerLent() { ReplayBowlerHook() = nullptr; }
  ReplayBowlerLent(const ReplayBowlerLent&) = delete;
  ReplayBowlerLent& operator=(const ReplayBowlerLent&) = delete;
  // The games asked for since it was lent.
  static std::vector<Call>& Calls() {
    static std::vector<Call> calls;
    return calls;
  }
};

}  // namespace lnr::test
