// The board's standard handles as the line's transport, over pipes: the same test on POSIX
// and on Windows (under Wine), where a pipe cannot be waited on and a reader thread stands in.
#include "door/platform/std_streams.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>

#include "door/platform/key_wait.h"
#include "platform/test_handles.h"

namespace lnr {
namespace {

using Clock = std::chrono::steady_clock;

// Reads through the key wait, as the door does, until `want` bytes or the end (Gone).
std::string Receive(LineIo& io, size_t want, int ms, bool* gone = nullptr) {
  std::string got;
  const auto end = Clock::now() + std::chrono::milliseconds(ms);
  while (got.size() < want && Clock::now() < end) {
    WaitEntry e{.handle = io.InputHandle()};
    if (KeyWait(&e, 1, ms) <= 0) continue;
    char buf[256];
    for (;;) {
      IoResult r = io.Read(buf, sizeof buf);
      if (r.status == IoStatus::Done) {
        got.append(buf, r.bytes);
        continue;
      }
      if (r.status == IoStatus::Gone) {
        if (gone) *gone = true;
        return got;
      }
      break;
    }
  }
  return got;
}

TEST(StdStreams, PipesBothWaysAndTheEndOfInputWithinASecond) {
  int in[2], out[2];
  ASSERT_TRUE(MakePipe(in));
  ASSERT_TRUE(MakePipe(out));
  {
    auto io = StdStreams(in[0], out[1]);
    io->UseNonBlockingOutput();
    EXPECT_FALSE(io->InputIsTerminal());
    EXPECT_FALSE(io->MakeRaw());  // a pipe: nothing to set

    const std::string bytes = std::string("score \xFF\r\n", 9) + std::string(5000, 'x');
    size_t done = 0;
    while (done < bytes.size()) {
      IoResult r = io->Write(bytes.data() + done, bytes.size() - done);
      ASSERT_EQ(r.status, IoStatus::Done);
      done += r.bytes;
    }
    std::string taken;
    while (taken.size() < bytes.size()) {
      std::string got = ReadDescriptor(out[0]);
      if (got.empty()) break;
      taken += got;
    }
    EXPECT_EQ(taken, bytes);

    WaitEntry e{.handle = io->InputHandle()};
    EXPECT_EQ(KeyWait(&e, 1, 100), 0);  // nothing typed: the wait sleeps
    WriteDescriptor(in[1], "4 6\r");
    EXPECT_EQ(Receive(*io, 4, 2000), "4 6\r");
    EXPECT_EQ(KeyWait(&e, 1, 100), 0);  // all read: asleep again

    CloseDescriptor(in[1]);  // the board's side goes
    const auto closed = Clock::now();
    bool gone = false;
    EXPECT_EQ(Receive(*io, 1, 1000, &gone), "");
    EXPECT_TRUE(gone);
    EXPECT_LT(Clock::now() - closed, std::chrono::seconds(1));
    EXPECT_TRUE(io->PeerGone());
    io->Restore();
  }
  for (int fd : {in[0], out[0], out[1]}) CloseDescriptor(fd);
}

// A board that stops taking output: the door's writes stop at what the pipe and the line
// hold, the wait for room ends at its limit, and the board's descriptors stay as they were.
TEST(StdStreams, ABoardThatTakesNoOutputDoesNotHoldTheDoor) {
  int in[2], out[2];
  ASSERT_TRUE(MakePipe(in));
  ASSERT_TRUE(MakePipe(out));
  {
    auto io = StdStreams(in[0], out[1]);
    io->UseNonBlockingOutput();
    const std::string chunk(65536, 'x');
    size_t sent = 0;
    IoStatus waited = IoStatus::Done;
    while (waited == IoStatus::Done && sent < (64u << 20)) {  // room that comes back is taken
      IoResult r;
      while ((r = io->Write(chunk.data(), chunk.size())).status == IoStatus::Done) sent += r.bytes;
      ASSERT_EQ(r.status, IoStatus::Again);
      waited = io->WaitWritable(100);
    }
    EXPECT_EQ(waited, IoStatus::Gone);
    size_t taken = 0;
    while (taken < sent) {
      std::string got = ReadDescriptor(out[0]);
      if (got.empty()) break;
      taken += got.size();
    }
    EXPECT_EQ(taken, sent);  // what was taken arrives whole once the board reads again
    EXPECT_EQ(io->WaitWritable(2000), IoStatus::Done);
    io->Restore();
  }
  for (int fd : {in[0], in[1], out[0], out[1]}) CloseDescriptor(fd);
}

}  // namespace
}  // namespace lnr
