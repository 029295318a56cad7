#include "lnrmon/node_list.h"

#include <dirent.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>

#include "door/local/decimal.h"
#include "door/platform/directory.h"
#include "lnrmon/monitor_view.h"

namespace lnr::monitor {

namespace {

std::string Fit(std::string text, size_t width) {
  if (text.size() > width) text.resize(width);
  text.resize(width, ' ');
  return text;
}

std::string TwoDigits(int v) {
  char buf[4];
  std::snprintf(buf, sizeof buf, "%02d", v % 100);
  return buf;
}

// Asks one node for its information.
void AskNode(NodeEntry& entry, int timeoutMs) {
  int fd = ConnectNode(entry.socketName, timeoutMs);
  if (fd < 0) {
    entry.problem = errno == ECONNREFUSED ? "not running (a socket left behind)"
                    : errno == ETIMEDOUT  ? "busy (takes no connection)"
                                          : std::strerror(errno);
    return;
  }
  // A door that turns the connection away (busy, another user) may have answered and closed
  // before the hello is sent: the answer is read even when the send fails.
  std::string hello = Encode(Hello{kProtocolVersion, HelloMode::List});
  ssize_t sent = send(fd, hello.data(), hello.size(), MSG_NOSIGNAL);
  (void)sent;
  MonitorView view;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
  for (;;) {
    pollfd p{fd, POLLIN, 0};
    const auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now()).count();
    if (left <= 0 || poll(&p, 1, static_cast<int>(left)) <= 0) {
      entry.problem = "busy (no answer yet)";
      break;
    }
    char buf[1024];
    ssize_t n = read(fd, buf, sizeof buf);
    if (n <= 0 || !view.Feed(std::string_view(buf, n > 0 ? static_cast<size_t>(n) : 0))) {
      entry.problem = "hung up without an answer";
      break;
    }
    if (view.Refused()) {
      entry.problem = "refused: " + view.RefusedReason();
      break;
    }
    if (view.info()) {
      entry.running = true;
      entry.info = *view.info();
      break;
    }
  }
  close(fd);
}

}  // namespace

int NodeOfSocketName(const std::string& name) {
  constexpr std::string_view kHead = "LNROLL", kTail = ".MON";
  if (name.size() <= kHead.size() + kTail.size() || name.size() > kHead.size() + kTail.size() + 3) return -1;
  if (name.compare(0, kHead.size(), kHead) != 0 || name.compare(name.size() - kTail.size(), kTail.size(), kTail) != 0)
    return -1;
  const std::optional<uint64_t> node = DecimalDigits(
      std::string_view(name).substr(kHead.size(), name.size() - kHead.size() - kTail.size()));
  return node ? static_cast<int>(*node) : -1;
}

int ConnectNode(const std::string& socketName, int timeoutMs) {
  sockaddr_un addr{};
  addr.sun_family = AF_UNIX;
  if (socketName.size() >= sizeof addr.sun_path) {
    errno = ENAMETOOLONG;
    return -1;
  }
  std::memcpy(addr.sun_path, socketName.data(), socketName.size());
  int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return -1;
  // A door that takes nobody from its full queue makes a connect wait; the send timeout bounds
  // that wait (and every send after it: a door that stops reading cannot hold the monitor).
  timeval limit{timeoutMs / 1000, (timeoutMs % 1000) * 1000};
  setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &limit, sizeof limit);
  if (connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0) {
    int saved = errno;
    close(fd);
    errno = saved == EAGAIN || saved == EINPROGRESS ? ETIMEDOUT : saved;
    return -1;
  }
  return fd;
}

std::vector<NodeEntry> ListNodes(int timeoutMs, int* listError) {
  if (listError) *listError = 0;
  std::vector<NodeEntry> nodes;
  DirectoryListing dir(".");
  if (!dir.Opened()) return nodes;
  int error = 0;
  std::string name;
  while (dir.Next(name, error)) {
    int node = NodeOfSocketName(name);
    if (node < 0) continue;
    NodeEntry entry;
    entry.node = node;
    entry.socketName = name;
    nodes.push_back(entry);
  }
  if (error) {  // the nodes not listed would look stopped
    if (listError) *listError = error;
    return {};
  }
  std::sort(nodes.begin(), nodes.end(), [](const NodeEntry& a, const NodeEntry& b) { return a.node < b.node; });
  for (NodeEntry& entry : nodes) AskNode(entry, timeoutMs);
  return nodes;
}

std::string NodeLine(const NodeEntry& e) {
  std::string line = Fit(std::to_string(e.node), 5);
  if (!e.running) return line + e.problem;
  const NodeInfo& i = e.info;
  line += Fit(i.caller, 26) + " ";
  line += Fit(std::to_string(i.minutesLeft), 5) + " ";
  line += Fit(i.activity, 20) + " ";
  line += TwoDigits(i.sinceHour) + ":" + TwoDigits(i.sinceMinute) + ":" + TwoDigits(i.sinceSecond) + "  ";
  line += std::to_string(i.watchers);
  return line;
}

std::string PlainNodeLine(const NodeEntry& e) {
  std::string line = NodeLine(e);
  for (char& c : line)
    if (static_cast<unsigned char>(c) < 32 || c == 127) c = '?';
  return line;
}

void DrawNodeList(Console& con, const std::string& dir, const std::vector<NodeEntry>& nodes, int chosen,
                  const std::string& message) {
  constexpr uint8_t kTitle = MakeAttr(0, 7);
  constexpr uint8_t kHead = MakeAttr(14, 1);
  constexpr uint8_t kText = MakeAttr(7, 0);
  constexpr uint8_t kChosen = MakeAttr(15, 1);
  constexpr uint8_t kDim = MakeAttr(8, 0);
  constexpr uint8_t kNote = MakeAttr(11, 0);
  con.screen.Clear(kText);
  con.screen.cursorVisible = false;
  con.cursorShape = CursorShape::Hidden;
  ConsoleClearRow(con, 1, 1, kTitle);
  ConsolePutAt(con, 2, 1, Fit("lnrmon - the nodes of " + dir, 78), kTitle);
  ConsoleClearRow(con, 3, 1, kHead);
  ConsolePutAt(con, 1, 3, "Node Caller                     Left  Doing                Since     Watchers", kHead);
  int row = 4;
  if (nodes.empty()) ConsolePutAt(con, 1, row, "No node is running here.", kDim);
  for (size_t n = 0; n < nodes.size() && row <= 21; ++n, ++row) {
    const bool isChosen = static_cast<int>(n) == chosen;
    uint8_t attr = isChosen ? kChosen : nodes[n].running ? kText : kDim;
    ConsoleClearRow(con, row, 1, isChosen ? kChosen : kText);
    ConsolePutAt(con, 1, row, NodeLine(nodes[n]), attr);
  }
  if (!message.empty()) ConsolePutAt(con, 1, 23, message.substr(0, 80), kNote);
  ConsoleClearRow(con, 25, 1, kTitle);
  ConsolePutAt(con, 1, 25, " \x18\x19 choose  Enter watch  R watch read-only  Q quit    Ctrl-] leaves a node", kTitle);
}

}  // namespace lnr::monitor
