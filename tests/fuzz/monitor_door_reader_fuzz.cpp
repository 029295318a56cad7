// The door's side of the monitor fed what a monitor sends, in pieces the input chooses: the
// door never fails, takes only whole keys, keeps its key queue bounded, and whatever it sends
// back is a well-formed stream of messages.
#include <sys/socket.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <string>

#include "door/monitor/monitor_server.h"
#include "door/sysop_log.h"
#include "fuzz/fuzz_session.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace lnr;
  if (size == 0 || size > 60000) return 0;
  SetSyslogEnabled(false);
  const size_t piece = 1 + data[0] % 64;
  std::string_view in = fuzz::Bytes(data + 1, size - 1);

  int64_t now = 0;
  MonitorServer server([] { return monitor::NodeInfo{}; }, [&now] { return now; });
  int sv[2];
  if (socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, sv) != 0) return 0;
  int big = 1 << 20;
  setsockopt(sv[0], SOL_SOCKET, SO_SNDBUF, &big, sizeof big);
  setsockopt(sv[0], SOL_SOCKET, SO_RCVBUF, &big, sizeof big);
  server.Adopt(MonitorConnection::FromNative(sv[1]), MonitorPeer{1, std::to_string(geteuid()), true});
  Console con;
  monitor::FrameReader back;
  std::string received;
  char buf[65536];
  for (size_t at = 0; at < in.size(); at += piece) {
    std::string_view part = in.substr(at, piece);
    if (send(sv[0], part.data(), part.size(), MSG_NOSIGNAL) < 0) break;  // the door may have hung up
    server.ServeNow();
    con.screen.At(1 + static_cast<int>(at % 25), 1 + static_cast<int>(at % 80)).glyph = static_cast<uint8_t>(at);
    server.Present(con);
    now += 10;
    ssize_t n;
    while ((n = recv(sv[0], buf, sizeof buf, MSG_DONTWAIT)) > 0)
      back.Feed(std::string_view(buf, static_cast<size_t>(n)));
    while (back.Next()) {
    }
    fuzz::Require(!back.Broken(), "the door's messages are well formed");
    fuzz::Require(server.Keys().size() <= 256, "the key queue is bounded");
  }
  // Keys are whole: every 0 has its scan code behind it.
  const std::deque<int>& keys = server.Keys();
  for (size_t i = 0; i < keys.size(); ++i) {
    fuzz::Require(keys[i] >= 0 && keys[i] <= 255);
    if (keys[i] == 0) fuzz::Require(++i < keys.size(), "a 0 is followed by its scan code");
  }
  server.Close("fuzz");
  close(sv[0]);
  return 0;
}
