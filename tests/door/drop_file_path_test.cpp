// The drop-file path of /P on both systems: a '/' is appended unless the path already ends
// in a separator; on Windows '\' ends it too.  (Runs under Wine in the Windows build.)
#include <gtest/gtest.h>

#include <string>

#include "door/command_line.h"

namespace lnr::test {
namespace {

#ifdef _WIN32
constexpr bool kWindows = true;
#else
constexpr bool kWindows = false;
#endif

TEST(DropFilePathTest, SlashAppendedUnlessTheSystemsSeparatorEndsIt) {
  struct Case {
    const char* arg;
    const char* posix;
    const char* windows;
  };
  const Case cases[] = {
      {"/P/srv/bbs/node1", "/srv/bbs/node1/", "/srv/bbs/node1/"},
      {"/P/srv/bbs/node1/", "/srv/bbs/node1/", "/srv/bbs/node1/"},
      {"/PC:\\bbs\\node1\\", "C:\\bbs\\node1\\/", "C:\\bbs\\node1\\"},
      {"/PC:\\bbs\\node1", "C:\\bbs\\node1/", "C:\\bbs\\node1/"},
      {"-pC:/bbs/node1/", "C:/bbs/node1/", "C:/bbs/node1/"},
      {"/Pnode2\\", "node2\\/", "node2\\"},
      {"/P\\", "\\/", "\\"},
      {"/P", "", ""},
  };
  for (const Case& c : cases) {
    const std::string want = kWindows ? c.windows : c.posix;
    EXPECT_EQ(ParseCommandLine({c.arg}).DropFilePath, want) << c.arg;
  }
}

}  // namespace
}  // namespace lnr::test
