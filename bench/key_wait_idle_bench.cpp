// How often the key wait wakes while nobody types, over the platform's transports alone (a
// loopback socket line, a pipe on the standard-handles line, the stop requests), waiting as
// the door's key wait does: up to the next second.  Built from the platform seam only, so the
// same measurement runs on Windows (under Wine) as on Linux.  Usage: key_wait_idle_bench [s]
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>

#include "door/platform/key_wait.h"
#include "door/platform/socket.h"
#include "door/platform/std_streams.h"
#include "door/platform/stop_requests.h"
#include "tests/platform/test_handles.h"

namespace {

using namespace lnr;
using Clock = std::chrono::steady_clock;

void Note(int) {}

// Reads what is waiting, as the line's poll does before every wait.
void Drain(LineIo& io) {
  char buf[512];
  while (io.Read(buf, sizeof buf).status == IoStatus::Done) {
  }
}

}  // namespace

int main(int argc, char** argv) {
  const int seconds = argc > 1 && std::atoi(argv[1]) > 0 ? std::atoi(argv[1]) : 5;
  InstallStopRequests(Note);
  LoopbackPair pair;
  int in[2], out[2];
  if (!MakeLoopbackPair(pair) || !MakePipe(in) || !MakePipe(out)) return 2;
  std::unique_ptr<LineIo> socket = SocketIo(pair.door), caller = SocketIo(pair.caller);
  std::unique_ptr<StdStreamsIo> streams = StdStreams(in[0], out[1]);
  streams->UseNonBlockingOutput();

  const auto start = Clock::now();
  const auto end = start + std::chrono::seconds(seconds);
  long wakes = 0;
  while (Clock::now() < end) {
    Drain(*socket);
    Drain(*streams);
    const auto sinceStart = std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start).count();
    int ms = static_cast<int>(1000 - sinceStart % 1000);
    if (ms < 20) ms = 20;
    WaitEntry entries[3] = {{.handle = socket->InputHandle()},
                            {.handle = streams->InputHandle()},
                            {.handle = StopRequestHandle()}};
    KeyWait(entries, 3, ms);
    ++wakes;
  }
  std::printf("key wait, idle socket + pipe + stop requests: %ld wakes in %d s (%.2f a second)\n", wakes, seconds,
              static_cast<double>(wakes) / seconds);
  CloseDescriptor(in[1]);
  CloseDescriptor(out[0]);
  return 0;
}
