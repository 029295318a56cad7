// lnrmon: the sysop's monitor.  Lists the running nodes of a game directory and attaches to
// one: while attached this terminal is that node's local screen and keyboard.

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>
#include <vector>

#include "door/local/console.h"
#include "door/local/key_decoder.h"
#include "door/local/terminal.h"
#include "door/platform/console.h"
#include "door/platform/key_wait.h"
#include "door/platform/monitor_endpoint.h"
#include "door/platform/stop_requests.h"
#include "door/platform/time.h"
#include "door/platform/working_directory.h"
#include "lnrmon/monitor_view.h"
#include "lnrmon/node_list.h"

namespace lnr::monitor {
namespace {

// Ctrl clears the upper bits of the character: ']' is 0x5D, and 0x5D - 0x40 = 0x1D.
constexpr int kDetachKey = 0x1D;  // Ctrl-]
constexpr int kListRefreshMs = 2000;
// Limits the connecting, the wait for a node's first information in Attach, and the asking of each
// node for the list.
constexpr int kAskTimeoutMs = 1500;

std::atomic<int> stopRequested{0};  // set from a signal handler or the console's thread

struct Options {
  std::string dir = ".";
  // -1 means that no node was given, so the program starts with the list; 0 is a node number that
  // -n accepts.
  int node = -1;
  bool readOnly = false;
  bool listOnly = false;
};

constexpr const char* kUsage =
    "Usage: lnrmon [-d DIR] [-n NODE] [-r] [-l]\n"
    "The sysop's monitor of the lnroll door: lists the running nodes of a game directory\n"
    "and attaches to one; its local screen and keys are then this terminal's.\n"
    "\n"
    "  -d DIR   the game directory (default: the current directory)\n"
    "  -n NODE  attach to this node at once\n"
    "  -r       read-only: watch, never type\n"
    "  -l       print the running nodes and end\n"
    "  -h       this help;  --version  the version\n"
    "\n"
    "Attached, F1-F10 and every other key act as at the door's own keyboard; Ctrl-] leaves\n"
    "the node (the caller plays on).\n";

// False means end now with exitCode. The caller presets it to 2 and the error paths leave it so;
// only the help and the version set 0.
bool ParseArgs(int argc, char** argv, Options& o, int& exitCode) {
  for (int i = 1; i < argc; ++i) {
    std::string a = argv[i];
    // Takes the argument after the option and moves i past it, so the loop does not read it again
    // as an option.
    auto value = [&](const char* what) -> const char* {
      if (i + 1 >= argc) {
        std::fprintf(stderr, "lnrmon: %s needs %s\n", a.c_str(), what);
        return nullptr;
      }
      return argv[++i];
    };
    if (a == "-h" || a == "--help") {
      std::fputs(kUsage, stdout);
      exitCode = 0;
      return false;
    } else if (a == "--version") {
      std::printf("lnrmon %s\n", LNR_VERSION);
      exitCode = 0;
      return false;
    } else if (a == "-d") {
      const char* v = value("a directory");
      if (!v) return false;
      o.dir = v;
    } else if (a == "-n") {
      const char* v = value("a node number");
      if (!v) return false;
      char* end = nullptr;
      long n = std::strtol(v, &end, 10);
      // Refuses an empty text, anything left after the digits ("12x") and numbers outside 0 to
      // 65535; the cast to int below relies on that range.
      if (!*v || *end || n < 0 || n > 65535) {
        std::fprintf(stderr, "lnrmon: not a node number: %s\n", v);
        return false;
      }
      o.node = static_cast<int>(n);
    } else if (a == "-r") {
      o.readOnly = true;
    } else if (a == "-l") {
      o.listOnly = true;
    } else {
      std::fprintf(stderr, "lnrmon: unknown argument %s\n%s", a.c_str(), kUsage);
      return false;
    }
  }
  return true;
}

std::string TimeNow() {
  time_t t = time(nullptr);
  tm local{};
  LocalTime(t, local);
  char buf[16];
  std::snprintf(buf, sizeof buf, "%02d:%02d", local.tm_hour, local.tm_min);
  return buf;
}

// Watches a node until the visit ends, the sysop leaves or the door goes; says which.
std::string Attach(TerminalKeyboard& keyboard, int node, bool readOnly) {
  const std::string nodeName = "Node " + std::to_string(node);
  MonitorConnectFailure why;
  MonitorConnection connection = ConnectMonitor(MonitorEndpointName(node), kAskTimeoutMs, &why);
  if (!connection.Valid()) {
    return nodeName + (why.kind == MonitorConnectFailure::kNotRunning ? " is not running here."
                       : why.kind == MonitorConnectFailure::kLeftBehind
                           ? " is not running (its socket was left behind)."
                       : why.kind == MonitorConnectFailure::kBusy ? " takes no connection (busy or hung); try again."
                                                                  : ": " + why.text);
  }
  // The result is not looked at: if the hello is lost, the loop below ends with a closed
  // connection or with no answer in time.
  connection.SendAll(Encode(Hello{kProtocolVersion, readOnly ? HelloMode::ReadOnly : HelloMode::Watch}));
  MonitorView view;
  std::string said;
  const auto askedAt = std::chrono::steady_clock::now();
  for (;;) {
    if (stopRequested) {
      said = "Stopped.";
      break;
    }
    // The limit holds only until the node's information has come; after that a node may stay quiet
    // for as long as it likes.
    if (!view.info() && std::chrono::steady_clock::now() - askedAt > std::chrono::milliseconds(kAskTimeoutMs)) {
      said = nodeName + " does not answer (busy or hung); try again.";
      break;
    }
    WaitEntry waits[3];
    // The connection may fill two entries; the third is kept for the keyboard, which has none when
    // it gives no handle.
    size_t count = connection.Waits(waits, 2, true, false);
    // Remembered before the keyboard is added, so that a key press alone does not lead to a
    // Receive.
    const size_t connectionWaits = count;
    if (keyboard.InputHandle() != kNoWaitHandle) waits[count++] = {keyboard.InputHandle(), kWaitInput, 0};
    // Wakes at least every 200 ms, so that a stop request and the time limit above are noticed
    // when neither the door nor the keyboard stirs.
    KeyWait(waits, count, 200);
    if (std::any_of(waits, waits + connectionWaits, [](const WaitEntry& w) { return w.ready != 0; })) {
      char buf[16384];
      const ptrdiff_t got = connection.Receive(buf, sizeof buf);
      if (got == MonitorConnection::kNothingYet) continue;
      if (got <= 0) {
        said = nodeName + ": the door went away without a word (killed?).";
        break;
      }
      // A false is acted on only after the refusal and the end are checked: a reason that came
      // ahead of the unreadable bytes is the better message.
      bool ok = view.Feed(std::string_view(buf, static_cast<size_t>(got)));
      LocalConsole() = view.console();
      LocalPresent();
      if (view.Refused()) {
        said = nodeName + " refused: " + view.RefusedReason();
        break;
      }
      if (view.Ended()) {
        std::string who = view.info() ? " (" + view.info()->caller + ")" : "";
        said = nodeName + who + ": the visit ended at " + TimeNow() + ", " + view.EndReason() + ".";
        break;
      }
      if (!ok) {
        said = nodeName + ": the door sent what this monitor cannot read; left it.";
        break;
      }
    }
    // Goes back to the top, where the loop ends with "Stopped."; the flag stays set, so Main then
    // ends as well instead of showing the list.
    if (keyboard.Gone()) {
      stopRequested = 1;
      continue;
    }
    std::string keys;
    bool detach = false;
    // Empties the keyboard into one string. Keys typed before Ctrl-] are in it and are still sent
    // below; those after it stay waiting.
    while (keyboard.KeyWaiting()) {
      int k = keyboard.ReadKey();
      if (k == kDetachKey) {
        detach = true;
        break;
      }
      keys.push_back(static_cast<char>(k));
      // A special key comes as 0 and then a scan code. The code is read here at once, so that one
      // equal to 0x1D is not taken for Ctrl-].
      if (k == 0 && keyboard.KeyWaiting()) keys.push_back(static_cast<char>(keyboard.ReadKey()));
    }
    // Read-only, the keys are still read, so that Ctrl-] works, and then dropped.
    if (!readOnly) {
      size_t at = 0;
      while (at < keys.size()) {
        size_t n = std::min(kMaxKeys, keys.size() - at);
        // If kMaxKeys were 4, the bytes a b c 0 H would give n = 4 with the 0 last; n drops to 3,
        // and the next message begins with 0 H. The test n > 1 keeps n from falling to 0, which
        // would loop forever.
        if (n > 1 && keys[at + n - 1] == 0 && at + n < keys.size()) --n;  // a 0 stays with its scan code
        connection.SendAll(Encode(monitor::Keys{keys.substr(at, n)}));
        at += n;
      }
    }
    if (detach) {
      said = "Left " + nodeName + "; the caller plays on.";
      break;
    }
  }
  return said;
}

// Asks all nodes anew on each round, which a key or kListRefreshMs starts. `message` stays on the
// screen until the next visit replaces it.
int RunList(TerminalKeyboard& keyboard, const Options& o, std::string message) {
  int chosen = 0;
  for (;;) {
    int listError = 0;
    std::vector<NodeEntry> nodes = ListNodes(kAskTimeoutMs, &listError);
    // Nodes may have gone since the last round: with 4 chosen and 3 nodes left the choice becomes
    // 2, and with none it becomes 0.
    if (chosen >= static_cast<int>(nodes.size())) chosen = nodes.empty() ? 0 : static_cast<int>(nodes.size()) - 1;
    // A listing error hides the message only while it lasts; the message itself is kept.
    DrawNodeList(LocalConsole(), o.dir, nodes, chosen,
                 listError ? "Cannot list the directory: " + std::string(std::strerror(listError)) : message);
    LocalPresent();
    WaitEntry wait{keyboard.InputHandle()};
    if (!keyboard.KeyWaiting()) KeyWait(&wait, 1, kListRefreshMs);
    if (stopRequested || keyboard.Gone()) return 0;
    while (keyboard.KeyWaiting()) {
      int k = keyboard.ReadKey();
      if (k == 0) {
        int scan = keyboard.KeyWaiting() ? keyboard.ReadKey() : -1;
        if (scan == kScanUp && chosen > 0) --chosen;
        if (scan == kScanDown && chosen + 1 < static_cast<int>(nodes.size())) ++chosen;
        continue;
      }
      if (k == 'q' || k == 'Q' || k == 27) return 0;
      // On an empty list chosen is 0 and the size is 0, so this also keeps Enter from reaching
      // into an empty vector.
      if ((k == 13 || k == 'r' || k == 'R') && chosen < static_cast<int>(nodes.size())) {
        // R makes just this one visit read-only, whereas -r holds for every visit. The list is out
        // of date afterwards, so the break has it fetched again.
        message = Attach(keyboard, nodes[chosen].node, o.readOnly || k == 'r' || k == 'R');
        break;
      }
    }
  }
}

int Main(int argc, char** argv) {
  Options o;
  int exitCode = 2;
  if (!ParseArgs(argc, argv, o, exitCode)) return exitCode;
  // Must come before any listing or connecting: ListNodes reads ".", and endpoint names are made
  // from the node number alone.
  if (int error = ChangeDirectory(o.dir)) {
    std::fprintf(stderr, "lnrmon: cannot enter %s: %s\n", o.dir.c_str(), std::strerror(error));
    return 2;
  }
  // On POSIX, writing to a connection that the door has closed would otherwise end this program by
  // SIGPIPE.
  IgnoreBrokenPipe();
  // Done before the terminal is checked or taken, so the list can go to a pipe or a file.
  if (o.listOnly) {
    int listError = 0;
    std::vector<NodeEntry> nodes = ListNodes(kAskTimeoutMs, &listError);
    if (listError) {
      std::fprintf(stderr, "lnrmon: cannot list %s: %s\n", o.dir.c_str(), std::strerror(listError));
      return 2;
    }
    std::printf("Node Caller                     Left  Doing                Since     Watchers\n");
    for (const NodeEntry& e : nodes) std::printf("%s\n", PlainNodeLine(e).c_str());
    return 0;
  }
  const TerminalFacts facts = GatherTerminalFacts(true, -1, -1);
  if (!facts.stdinTty || !facts.stdoutTty) {
    std::fprintf(stderr, "lnrmon: needs a terminal (or -l for the list as text)\n");
    return 2;
  }
  // The handler only sets the flag, and the loops end by it. It is in place before the terminal is
  // taken, so that such a stop still passes RestoreSysopTerminal below.
  OnEndRequest([](int) { stopRequested = 1; }, false);
  SysopTerminalOptions to;
  to.localSession = true;
  TerminalKeyboard* keyboard = StartSysopTerminal(to);
  if (!keyboard) {
    std::fprintf(stderr, "lnrmon: cannot take the terminal\n");
    return 2;
  }
  std::string message;
  if (o.node >= 0) message = Attach(*keyboard, o.node, o.readOnly);
  // A stop during the first visit skips the list; otherwise the list opens with that visit's
  // message.
  int code = stopRequested ? 0 : RunList(*keyboard, o, message);
  RestoreSysopTerminal();
  return code;
}

}  // namespace
}  // namespace lnr::monitor

int main(int argc, char** argv) { return lnr::monitor::Main(argc, argv); }
