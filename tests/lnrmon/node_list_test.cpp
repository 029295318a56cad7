// lnrmon's list: which files are node sockets, and what a line of the list says.
#include <gtest/gtest.h>

#include <cerrno>

#include "lnrmon/node_list.h"
#include "support/failing_directory_reads.h"
#include "support/scratch_dir.h"

namespace lnr::monitor {
namespace {

TEST(NodeList, SocketNames) {
  struct Case {
    const char* name;
    int node;
  };
  const Case cases[] = {
      {"LNROLL1.MON", 1},  {"LNROLL255.MON", 255}, {"LNROLL0.MON", 0},     {"LNROLL.MON", -1},   {"LNROLL1.LOG", -1},
      {"lnroll1.mon", -1}, {"LNROLLx.MON", -1},    {"LNROLL1234.MON", -1}, {"XLNROLL1.MON", -1}, {"LNROLL1.MONX", -1},
  };
  for (const Case& c : cases) EXPECT_EQ(NodeOfSocketName(c.name), c.node) << c.name;
}

TEST(NodeList, LinesSayWhatTheDoorToldAndTextLinesCarryNoControlBytes) {
  NodeEntry e;
  e.node = 3;
  e.running = true;
  e.info.caller = "ED\x1b]2;owned\x07WOOD";
  e.info.minutesLeft = 42;
  e.info.activity = "game, frame 7";
  e.info.sinceHour = 9;
  e.info.sinceMinute = 5;
  e.info.sinceSecond = 0;
  e.info.watchers = 2;
  EXPECT_EQ(PlainNodeLine(e), "3    ED?]2;owned?WOOD           42    game, frame 7        09:05:00  2");
  EXPECT_NE(NodeLine(e).find('\x1b'), std::string::npos) << "the grid shows CP437 glyphs as they are";
  NodeEntry stale;
  stale.node = 4;
  stale.problem = "not running (a socket left behind)";
  EXPECT_EQ(PlainNodeLine(stale), "4    not running (a socket left behind)");
}

// A game directory whose listing fails is that error, not a board with no node running.
TEST(NodeList, AListingThatFailsIsAnErrorNotAnEmptyBoard) {
  test::ScratchDir dir;
  dir.Write("LNROLL3.MON", "");  // a node that ended without removing its socket
  dir.Write("LNROLL.CTL", "");
  int error = -1;
  std::vector<NodeEntry> nodes = ListNodes(50, &error);
  EXPECT_EQ(error, 0);
  ASSERT_EQ(nodes.size(), 1u);
  EXPECT_EQ(nodes[0].node, 3);
  for (int after : {0, 1}) {
    test::FailingDirectoryReads failing(after);
    EXPECT_TRUE(ListNodes(50, &error).empty()) << after;
    EXPECT_EQ(error, EOVERFLOW);
  }
}

}  // namespace
}  // namespace lnr::monitor
