// The rules of watching's screens: what a bowler is doing in the list's words, a row of the
// list of lanes, a cheer in the comment box, and what keeps a typed cheer from going out.
#include "game/watch_rules.h"

#include <gtest/gtest.h>

namespace lnr {
namespace {

// An activity no rule matches is cut to its first ten characters, so "something else entirely"
// becomes "something " with the space kept. "starting" and "logging on" share one status, and the
// frame number survives for a game but is dropped for a replay.
TEST(WatchRules, StatusText) {
  struct Case {
    const char* activity;
    const char* text;
  };
  const Case cases[] = {
      {"main menu", "menu"},
      {"game, frame 3", "frame 3"},
      {"game, frame 10", "frame 10"},
      {"standings", "standings"},
      {"instructions", "practice"},
      {"banter", "banter"},
      {"end of game", "game over"},
      {"logging on", "logging on"},
      {"starting", "logging on"},
      {"replay, frame 4", "replay"},
      {"watching node 3", "watching"},
      {"watching", "watching"},
      {"something else entirely", "something "},
  };
  for (const Case& c : cases) EXPECT_EQ(WatchStatusText(c.activity), c.text) << c.activity;
}

// A row is 48 characters: the node, the name cut to 20, the status in 10 and the minutes in 3. So
// the 21-letter "Bartholomew Q. Smithe" loses its last letter and 1234 minutes show as 999. An
// empty name gives "(logging on)".
TEST(WatchRules, LaneRows) {
  struct Case {
    const char* name;
    // With no lane info, as in the refused case, the entry's last text takes the place of name,
    // status and minutes.
    LaneEntry entry;
    std::string row;
  };
  const Case cases[] = {
      {"bowling",
       {2, monitor::LaneInfo{2, 14, 1, "Zed", "game, frame 3"}, ""},
       "Node 2   Zed                  frame 3     14 min"},
      {"a long name and a long visit",
       {12, monitor::LaneInfo{12, 1234, 0, "Bartholomew Q. Smithe", "standings"}, ""},
       "Node 12  Bartholomew Q. Smith standings  999 min"},
      {"still logging on",
       {3, monitor::LaneInfo{3, 0, 0, "", "logging on"}, ""},
       "Node 3   (logging on)         logging on   0 min"},
      {"refused",
       {4, std::nullopt, "the bowler bowls alone this visit"},
       "Node 4   the bowler bowls alone this visit      "},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(LaneRowText(c.entry), c.row) << c.name;
    // Ties the literal rows to the constant, so changing the width in only one of them fails here.
    EXPECT_EQ(LaneRowText(c.entry).size(), kLaneRowWidth) << c.name;
  }
}

// The first line names the sender, leaving three for the text. "What a strike that was, Zed,"
// fills exactly 28 columns, so "you" starts the next line. Forty W's split into 28 and 12, and "
// ok" still fits after the 12. In the last case "d" would need a fourth text line and is dropped.
TEST(WatchRules, CheerInTheCommentBox) {
  struct Case {
    const char* name;
    monitor::Cheer cheer;
    std::array<std::string, 4> lines;
  };
  // Pads with spaces because lines are compared whole; resize would also cut an expected text that
  // is too long.
  auto fit = [](std::string s) {
    s.resize(kCheerBoxWidth, ' ');
    return s;
  };
  const Case cases[] = {
      {"short", {"Al", "Go Zed!"}, {fit("Al cheers:"), fit("Go Zed!"), fit(""), fit("")}},
      {"wrapped at spaces",
       {"Al", "What a strike that was, Zed, you must be the best bowler on this board"},
       {fit("Al cheers:"), fit("What a strike that was, Zed,"), fit("you must be the best bowler"),
        fit("on this board")}},
      {"a word longer than a line is cut",
       {"Al", std::string(40, 'W') + " ok"},
       {fit("Al cheers:"), std::string(28, 'W'), fit(std::string(12, 'W') + " ok"), fit("")}},
      {"more than the box holds stops at its last line",
       {"Al", std::string(27, 'a') + " " + std::string(27, 'b') + " " + std::string(27, 'c') + " d"},
       {fit("Al cheers:"), fit(std::string(27, 'a')), fit(std::string(27, 'b')), fit(std::string(27, 'c'))}},
  };
  for (const Case& c : cases) EXPECT_EQ(CheerBoxLines(c.cheer), c.lines) << c.name;
}

// The censor is checked before the frame, so "darn" in an already cheered frame reports Censored,
// not SameFrame.
TEST(WatchRules, TypedCheers) {
  const std::vector<std::string> censor = {"FUCK", "SHIT", "DARN"};
  const std::optional<std::string> none;
  const std::optional<std::string> inFrame3 = std::string("game, frame 3");
  struct Case {
    const char* name;
    const char* text;
    // Refers to none or inFrame3 instead of copying, so both must outlive the table.
    const std::optional<std::string>& last;
    const char* now;
    CheerCheck check;
  };
  const Case cases[] = {
      {"the first", "Go Zed!", none, "game, frame 3", CheerCheck::Send},
      {"blank", "   ", none, "game, frame 3", CheerCheck::Empty},
      {"empty", "", none, "game, frame 3", CheerCheck::Empty},
      {"censored inside a word, any case", "undarnable", none, "game, frame 3", CheerCheck::Censored},
      {"the same frame", "again", inFrame3, "game, frame 3", CheerCheck::SameFrame},
      {"the next frame", "again", inFrame3, "game, frame 4", CheerCheck::Send},
      {"censored comes first", "darn", inFrame3, "game, frame 3", CheerCheck::Censored},
  };
  for (const Case& c : cases) EXPECT_EQ(CheckTypedCheer(c.text, censor, c.last, c.now), c.check) << c.name;
}

}  // namespace
}  // namespace lnr
