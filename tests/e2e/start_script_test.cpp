// examples/lnroll-door.sh, the start script boards call, run with a stand-in door that writes
// down its arguments: which lnroll it finds, when it adds /M, and the drop directory it passes.
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>

#include "support/scratch_dir.h"

namespace lnr::e2e {
namespace {

namespace fs = std::filesystem;

class StartScript : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_FALSE(scratch_.Path().empty());
    root_ = scratch_.Path();
    fs::create_directories(root_ / "game");
    fs::create_directories(root_ / "board" / "node1");
    fs::create_directories(root_ / "bin");
    fs::copy_file(fs::path(LNR_SOURCE_DIR) / "examples" / "lnroll-door.sh", root_ / "game" / "lnroll-door.sh");
  }
  // A stand-in lnroll that writes its working directory and arguments to ran.txt there.
  void StandIn(const fs::path& where, const std::string& name) {
    const fs::path p = where / "lnroll";
    std::ofstream(p) << "#!/bin/sh\n{ echo \"" << name << " in $(pwd)\"; for a; do echo \"$a\"; done; } > ran.txt\n";
    fs::permissions(p, fs::perms::owner_all);
  }
  void Touch(const std::string& name) { std::ofstream(root_ / "game" / name) << "BBSTYPE DOORSYS\r\n"; }
  // Runs the script from the board's directory with only `path` as PATH (and the shell's
  // own tools); its exit code.
  int Run(const std::string& args, const std::string& path) {
    const std::string cmd = "cd '" + (root_ / "board").string() + "' && PATH='" + path + ":/usr/bin:/bin' " + "'" +
                            (root_ / "game" / "lnroll-door.sh").string() + "' " + args + " 2>/dev/null";
    const int status = std::system(cmd.c_str());
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }
  std::string Ran() {
    std::ifstream in(root_ / "game" / "ran.txt");
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
  }
  test::ScratchDir scratch_{test::ScratchDir::kStayOutside, "lnr_script"};
  fs::path root_;
};

TEST_F(StartScript, AddsANodesControlFileOnlyWhenItExists) {
  StandIn(root_ / "game", "beside");
  Touch("LNROLL2.CTL");
  Touch("lnroll3.ctl");    // written by hand, in lower case
  Touch("LNROLL100.CTL");  // /M cannot name it
  struct Case {
    const char* node;
    bool own;
  };
  const Case cases[] = {{"2", true}, {"3", true}, {"4", false}, {"100", false}};
  const std::string game = fs::canonical(root_ / "game").string();
  const std::string drop = fs::canonical(root_ / "board" / "node1").string();
  for (const Case& c : cases) {
    ASSERT_EQ(Run(std::string(c.node) + " node1/DOOR.SYS", ""), 0) << c.node;
    std::string expected = "beside in " + game + "\n/P" + drop + "/\n/N" + c.node + "\n";
    if (c.own) expected += std::string("/M") + c.node + "\n";
    EXPECT_EQ(Ran(), expected) << c.node;  // the relative drop path made absolute, too
  }
}

TEST_F(StartScript, FindsTheDoorBesideItThenOnThePath) {
  StandIn(root_ / "bin", "on the path");
  ASSERT_EQ(Run("1 node1 7", (root_ / "bin").string()), 0);
  EXPECT_EQ(Ran().substr(0, Ran().find('\n')), "on the path in " + fs::canonical(root_ / "game").string());
  EXPECT_NE(Ran().find("\n/S7\n"), std::string::npos);
  StandIn(root_ / "game", "beside");
  ASSERT_EQ(Run("1 node1", (root_ / "bin").string()), 0);
  EXPECT_EQ(Ran().substr(0, 6), "beside");
}

TEST_F(StartScript, NoDoorAnywhereEndsWithExitCode127) {
  for (const char* installed : {"/usr/local/bin/lnroll", "/usr/bin/lnroll", "/opt/lnroll/bin/lnroll"})
    if (fs::exists(installed)) GTEST_SKIP() << "an lnroll is installed at " << installed;
  EXPECT_EQ(Run("1 node1", (root_ / "bin").string()), 127);
  EXPECT_FALSE(fs::exists(root_ / "game" / "ran.txt"));
}

// ENiGMA½'s io: socket with DOOR32.SYS: the board listens, the script connects and hands the
// connection over as /S3 /T, and the drop file says comm type 2, handle -1.  The socket wins.
TEST_F(StartScript, ConnectsBackToTheBoardAndTheSocketWinsOverDoor32Sys) {
  fs::create_symlink(fs::path(LNR_BINARY_DIR) / "door_start_probe", root_ / "game" / "lnroll");
  std::ofstream(root_ / "game" / "LNROLL.CTL") << "BBSTYPE DOOR32\r\n";
  std::ofstream(root_ / "board" / "node1" / "door32.sys")
      << "2\n-1\n38400\nENiGMA 0.0.14\n1\nEd Wood\neddie\n10\n45\n1\n1\n";
  int listener = socket(AF_INET, SOCK_STREAM, 0);
  ASSERT_GE(listener, 0);
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t len = sizeof addr;
  ASSERT_EQ(bind(listener, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
  ASSERT_EQ(listen(listener, 1), 0);
  ASSERT_EQ(getsockname(listener, reinterpret_cast<sockaddr*>(&addr), &len), 0);
  const std::string port = std::to_string(ntohs(addr.sin_port));
  int exitCode = -1;
  std::thread script([&] { exitCode = Run("1 node1/door32.sys tcp:" + port, ""); });
  pollfd p{listener, POLLIN, 0};
  ASSERT_EQ(poll(&p, 1, 10000), 1);
  int board = accept(listener, nullptr, nullptr);
  close(listener);
  std::string got;
  bool answered = false;
  for (int i = 0; i < 100 && got.find("Press a key: ") == std::string::npos; ++i) {
    pollfd q{board, POLLIN, 0};
    if (poll(&q, 1, 100) <= 0) continue;
    char buf[512];
    ssize_t n = read(board, buf, sizeof buf);
    if (n <= 0) break;
    got.append(buf, static_cast<size_t>(n));
    if (!answered && got.find("\x1b[6n") != std::string::npos)
      answered = write(board, "\x1b[2;4R", 6) == 6;  // a CP437 terminal's answer: the door goes on at once
  }
  EXPECT_NE(got.find("Caller: ED WOOD"), std::string::npos) << got;
  (void)!write(board, "zx", 2);
  script.join();
  close(board);
  EXPECT_EQ(exitCode, 0);
  std::ifstream in(root_ / "game" / "LNROLL1.LOG");
  std::ostringstream log;
  log << in.rdbuf();
  EXPECT_NE(log.str().find("door32.sys, line socket 3"), std::string::npos) << log.str();
}

}  // namespace
}  // namespace lnr::e2e
