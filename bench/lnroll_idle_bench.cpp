// The whole door idle at its main menu, and its end when the caller hangs up.
//
//   build/bench/lnroll_idle_bench [seconds]
//
// Runs build/lnroll in a scratch directory as a board would, with a DOOR.SYS caller on a socket
// handed over (/S3), waits for the main menu, reads the door's processor time from /proc over
// the given seconds (default 10), then hangs up and times the door's end and checks the player
// file was written.
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

namespace {

using Clock = std::chrono::steady_clock;

double CpuSeconds(pid_t pid) {
  std::ifstream sched("/proc/" + std::to_string(pid) + "/schedstat");
  long long onCpuNs = -1;
  if (sched >> onCpuNs) return static_cast<double>(onCpuNs) / 1e9;
  return -1;
}

void WriteFile(const std::filesystem::path& p, const std::string& bytes) {
  std::ofstream(p, std::ios::binary) << bytes;
}

}  // namespace

int main(int argc, char** argv) {
  int seconds = argc > 1 ? std::atoi(argv[1]) : 10;
  if (seconds < 1) seconds = 1;
  signal(SIGPIPE, SIG_IGN);
  std::string tmpl = (std::filesystem::temp_directory_path() / "lnr_bench_XXXXXX").string();
  if (!mkdtemp(tmpl.data())) return 2;
  const std::filesystem::path dir = tmpl;
  WriteFile(dir / "LNROLL.CTL", "BBSTYPE DOORSYS\r\n");
  std::string doorSys;
  const char* lines[20] = {"COM1:", "38400", "", "", "38400", "", "", "", "",   "Bench Caller",
                           "",      "",      "", "", "",      "", "", "", "45", "GR"};
  for (const char* l : lines) doorSys += std::string(l) + "\r\n";
  WriteFile(dir / "DOOR.SYS", doorSys);

  int sv[2];
  if (socketpair(AF_UNIX, SOCK_STREAM, 0, sv) != 0) return 2;
  const std::string door = std::string(LNR_BINARY_DIR) + "/lnroll";
  std::fflush(stdout);
  pid_t pid = fork();
  if (pid == 0) {
    setsid();  // no controlling terminal: headless, as under a board's service
    if (chdir(dir.c_str()) != 0) _exit(126);
    int null = open("/dev/null", O_RDWR);
    dup2(null, 0);
    dup2(null, 1);
    dup2(null, 2);
    dup2(sv[1], 3);
    for (int fd = 4; fd < 1024; ++fd) close(fd);
    execl(door.c_str(), door.c_str(), "/S3", static_cast<char*>(nullptr));
    _exit(127);
  }
  close(sv[1]);
  std::string seen;
  auto deadline = Clock::now() + std::chrono::seconds(20);
  while (seen.find("Make Selection") == std::string::npos && Clock::now() < deadline) {
    pollfd p{sv[0], POLLIN, 0};
    if (poll(&p, 1, 100) > 0) {
      char buf[4096];
      ssize_t n = read(sv[0], buf, sizeof buf);
      if (n <= 0) break;
      seen.append(buf, static_cast<size_t>(n));
    }
  }
  if (seen.find("Make Selection") == std::string::npos) {
    std::printf("the door never showed its main menu\n");
    kill(pid, SIGKILL);
    return 1;
  }
  sleep(1);
  double cpu0 = CpuSeconds(pid);
  auto t0 = Clock::now();
  sleep(static_cast<unsigned>(seconds));
  double cpu1 = CpuSeconds(pid);
  double wall = std::chrono::duration<double>(Clock::now() - t0).count();

  auto hung = Clock::now();
  close(sv[0]);
  int status = 0;
  bool ended = false;
  while (Clock::now() - hung < std::chrono::seconds(5)) {
    if (waitpid(pid, &status, WNOHANG) == pid) {
      ended = true;
      break;
    }
    usleep(200);
  }
  double endMs = std::chrono::duration<double, std::milli>(Clock::now() - hung).count();
  if (!ended) {
    kill(pid, SIGKILL);
    waitpid(pid, &status, 0);
  }
  bool saved = std::filesystem::exists(dir / "PLAYER.DAT") && std::filesystem::file_size(dir / "PLAYER.DAT") == 105;
  std::printf("lnroll at its main menu on a telnet socket: idle CPU %.4f%% of one core over %d s\n",
              100.0 * (cpu1 - cpu0) / wall, seconds);
  std::printf("caller hung up -> door gone in %.1f ms%s (exit %d), PLAYER.DAT %s\n", endMs,
              ended ? "" : " (DID NOT END)", WIFEXITED(status) ? WEXITSTATUS(status) : -1,
              saved ? "written" : "MISSING");
  std::error_code ec;
  std::filesystem::remove_all(dir, ec);
  return ended && saved ? 0 : 1;
}
