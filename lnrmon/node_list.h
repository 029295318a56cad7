// The running nodes of a game directory, as `lnrmon` lists them: the endpoints the doors made
// (on POSIX the socket files LNROLL<node>.MON), each asked for its node's information; and the
// list's screen.
#pragma once

#include <string>
#include <vector>

#include "door/local/console.h"
#include "door/monitor/protocol/monitor_protocol.h"

namespace lnr::monitor {

struct NodeEntry {
  int node = 0;
  std::string socketName;  // the endpoint (MonitorEndpointName)
  bool running = false;
  NodeInfo info;
  std::string problem;  // why it could not be asked (a stale socket, a refusal)
};

// Node number of a door's endpoint as the listing names it ("LNROLL12.MON" -> 12), or -1.
int NodeOfSocketName(const std::string& name);

// Every node's endpoint of the working directory, asked in turn (each answer waited for at most
// timeoutMs); sorted by node number.  A listing of the directory that fails gives no nodes
// and its errno in listError (0 otherwise).
std::vector<NodeEntry> ListNodes(int timeoutMs, int* listError = nullptr);

// The list's screen: title, one line per node, the chosen one highlighted, a message line and
// the keys.
void DrawNodeList(Console& con, const std::string& dir, const std::vector<NodeEntry>& nodes, int chosen,
                  const std::string& message);
// One line of the list (CP437, as the grid shows it).
std::string NodeLine(const NodeEntry& entry);
// The same for a plain text stream (`lnrmon -l`): control bytes, which a caller's name from a
// drop file may hold, become "?" so that nothing in it reaches the reader's terminal as a command.
std::string PlainNodeLine(const NodeEntry& entry);

}  // namespace lnr::monitor
