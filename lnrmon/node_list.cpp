/*
 * Finds the node endpoints in the working directory, asks each node for its information and shows
 * the result as a screen or as plain lines. ListNodes gathers and sorts the entries first; AskNode
 * then completes them, leaving either `running` with the information or `problem` with the reason.
 * NodeLine lays out an entry for both outputs, which DrawNodeList puts on the grid and
 * PlainNodeLine makes fit for a text stream. The nodes are asked one after another, so the waits
 * for silent ones add up.
 */
#include "lnrmon/node_list.h"

#include <algorithm>
#include <chrono>
#include <cstdio>

#include "door/platform/directory.h"
#include "door/platform/monitor_endpoint.h"
#include "lnrmon/monitor_view.h"

namespace lnr::monitor {

namespace {

std::string Fit(std::string text, size_t width) {
  if (text.size() > width) text.resize(width);
  text.resize(width, ' ');
  return text;
}

// The remainder has at most two digits and a sign, so even "-59" with its end mark fits the 4
// bytes.
std::string TwoDigits(int v) {
  char buf[4];
  std::snprintf(buf, sizeof buf, "%02d", v % 100);
  return buf;
}

// Asks one node for its information.
void AskNode(NodeEntry& entry, int timeoutMs) {
  MonitorConnectFailure why;
  MonitorConnection connection = ConnectMonitor(entry.socketName, timeoutMs, &why);
  if (!connection.Valid()) {
    entry.problem = why.kind == MonitorConnectFailure::kLeftBehind ? "not running (a socket left behind)"
                    : why.kind == MonitorConnectFailure::kBusy     ? "busy (takes no connection)"
                                                                   : why.text;
    return;
  }
  // A door that turns the connection away (busy, another user) may have answered and closed
  // before the hello is sent: the answer is read even when the send fails.
  connection.SendAll(Encode(Hello{kProtocolVersion, HelloMode::List}));
  MonitorView view;
  // One deadline for the whole exchange, not one per message: a door that keeps sending other
  // things cannot hold up the list. The connecting above has its own timeoutMs.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
  for (;;) {
    WaitEntry wait[2];
    const size_t waits = connection.Waits(wait, 2, true, false);
    const auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now()).count();
    // The time left is tested first, so KeyWait is only called with a positive time.
    if (left <= 0 || KeyWait(wait, waits, static_cast<int>(left)) <= 0) {
      entry.problem = "busy (no answer yet)";
      break;
    }
    char buf[1024];
    const ptrdiff_t n = connection.Receive(buf, sizeof buf);
    if (n == MonitorConnection::kNothingYet) continue;
    if (n <= 0 || !view.Feed(std::string_view(buf, static_cast<size_t>(n)))) {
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
}

}  // namespace

int NodeOfSocketName(const std::string& name) { return MonitorEndpointNode(name); }

std::vector<NodeEntry> ListNodes(int timeoutMs, int* listError) {
  if (listError) *listError = 0;
  std::vector<NodeEntry> nodes;
  DirectoryListing dir(".");
  if (!dir.Opened()) return nodes;
  int error = 0;
  std::string name;
  // Next ends the loop both at the end of the directory and on a failure; `error` tells the two
  // apart.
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
  // The monitor's choice is an index into this list, so a fixed order keeps it on the same node
  // while the set of nodes stays the same.
  std::sort(nodes.begin(), nodes.end(), [](const NodeEntry& a, const NodeEntry& b) { return a.node < b.node; });
  for (NodeEntry& entry : nodes) AskNode(entry, timeoutMs);
  return nodes;
}

std::string NodeLine(const NodeEntry& e) {
  // The widths match the headings: caller at column 6, minutes at 33, activity at 39, time at 60,
  // watchers at 70. A problem text takes the place of all of them.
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
  // The cast matters where char is signed: CP437 letters from 128 up would be negative there and
  // turn into "?".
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
  // ConsoleClearRow takes the row first and ConsolePutAt the column first.
  ConsoleClearRow(con, 1, 1, kTitle);
  ConsolePutAt(con, 2, 1, Fit("lnrmon - the nodes of " + dir, 78), kTitle);
  ConsoleClearRow(con, 3, 1, kHead);
  ConsolePutAt(con, 1, 3, "Node Caller                     Left  Doing                Since     Watchers", kHead);
  int row = 4;
  if (nodes.empty()) ConsolePutAt(con, 1, row, "No node is running here.", kDim);
  // Rows 4 to 21 hold up to 18 nodes, which leaves row 23 for the message and row 25 for the keys.
  for (size_t n = 0; n < nodes.size() && row <= 21; ++n, ++row) {
    const bool isChosen = static_cast<int>(n) == chosen;
    // The choice goes before the state: a chosen node that is not running is highlighted, not
    // dimmed.
    uint8_t attr = isChosen ? kChosen : nodes[n].running ? kText : kDim;
    ConsoleClearRow(con, row, 1, isChosen ? kChosen : kText);
    ConsolePutAt(con, 1, row, NodeLine(nodes[n]), attr);
  }
  if (!message.empty()) ConsolePutAt(con, 1, 23, message.substr(0, 80), kNote);
  ConsoleClearRow(con, 25, 1, kTitle);
  // 0x18 and 0x19 are the up and down arrows in CP437.
  ConsolePutAt(con, 1, 25, " \x18\x19 choose  Enter watch  R watch read-only  Q quit    Ctrl-] leaves a node", kTitle);
}

}  // namespace lnr::monitor
