// The caller's socket as the line's transport, and the key wait over it, on a loopback TCP
// connection: the same test on POSIX and on Windows (under Wine).
#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <string>

#include "door/platform/key_wait.h"
#include "door/platform/socket.h"
#include "platform/test_handles.h"

namespace lnr {
namespace {

using Clock = std::chrono::steady_clock;

int64_t MsSince(Clock::time_point t) {
  return std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - t).count();
}

struct Ends {
  std::unique_ptr<LineIo> door, caller;
};

Ends Connected() {
  LoopbackPair pair;
  EXPECT_TRUE(MakeLoopbackPair(pair));
  return {SocketIo(pair.door), SocketIo(pair.caller)};
}

void WriteAll(LineIo& io, const std::string& bytes) {
  size_t done = 0;
  while (done < bytes.size()) {
    IoResult r = io.Write(bytes.data() + done, bytes.size() - done);
    if (r.status == IoStatus::Done) {
      done += r.bytes;
    } else if (r.status != IoStatus::Interrupted) {
      ASSERT_EQ(r.status, IoStatus::Again);
      ASSERT_EQ(io.WaitWritable(1000), IoStatus::Done);
    }
  }
}

// What arrives within `ms` (through the key wait: no read is tried before it says so), until
// `want` bytes have come or the far end has gone.
std::string ReadFor(LineIo& io, size_t want, int ms, bool* gone = nullptr) {
  std::string got;
  const auto start = Clock::now();
  while (got.size() < want && MsSince(start) < ms) {
    WaitEntry e{.handle = io.InputHandle()};
    if (KeyWait(&e, 1, ms) <= 0) continue;
    char buf[512];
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

TEST(SocketLine, BytesBothWaysAndTheHangUpSeenWithinASecond) {
  Ends ends = Connected();
  ASSERT_TRUE(ends.door && ends.caller);
  std::string big(20000, 'x');
  big += "\xFF\r\n";
  WriteAll(*ends.door, big);
  EXPECT_EQ(ReadFor(*ends.caller, big.size(), 2000), big);
  WriteAll(*ends.caller, "S\r");
  EXPECT_EQ(ReadFor(*ends.door, 2, 2000), "S\r");
  char buf[16];
  EXPECT_EQ(ends.door->Read(buf, sizeof buf).status, IoStatus::Again);  // nothing more waiting

  ends.caller.reset();  // the caller hangs up
  const auto hungUp = Clock::now();
  bool gone = false;
  EXPECT_EQ(ReadFor(*ends.door, 1, 1000, &gone), "");
  EXPECT_TRUE(gone);
  EXPECT_LT(MsSince(hungUp), 1000);
  EXPECT_TRUE(ends.door->PeerGone());
}

TEST(SocketLine, IsSocketKnowsTheCallersSocket) {
  EXPECT_FALSE(IsSocket(-1));
  LoopbackPair pair;
  ASSERT_TRUE(MakeLoopbackPair(pair));
  EXPECT_TRUE(IsSocket(pair.door));
  SendSmallWritesAtOnce(pair.door);  // TCP: taken; nothing to see but that it does no harm
  std::unique_ptr<LineIo> door = SocketIo(pair.door), caller = SocketIo(pair.caller);
  WriteAll(*door, "ok");
  EXPECT_EQ(ReadFor(*caller, 2, 2000), "ok");
}

// A caller who takes no output: the socket fills, the wait for room ends at its limit; once
// the caller reads, there is room again, and the door's key wait still sleeps.
TEST(SocketLine, AFullSocketWaitsForRoom) {
  Ends ends = Connected();
  ASSERT_TRUE(ends.door && ends.caller);
  const std::string chunk(65536, 'x');
  size_t sent = 0;
  IoStatus waited = IoStatus::Done;
  while (waited == IoStatus::Done && sent < (64u << 20)) {  // room that comes back is taken
    IoResult r;
    while ((r = ends.door->Write(chunk.data(), chunk.size())).status == IoStatus::Done) sent += r.bytes;
    ASSERT_EQ(r.status, IoStatus::Again);
    waited = ends.door->WaitWritable(100);
  }
  EXPECT_EQ(waited, IoStatus::Gone);
  EXPECT_EQ(ReadFor(*ends.caller, sent, 5000).size(), sent);
  EXPECT_EQ(ends.door->WaitWritable(2000), IoStatus::Done);
  WaitEntry e{.handle = ends.door->InputHandle()};
  EXPECT_EQ(KeyWait(&e, 1, 50), 0);  // room to write is no key
}

TEST(KeyWait, TimesOutWhenNothingIsReady) {
  Ends ends = Connected();
  ASSERT_TRUE(ends.door);
  WaitEntry entries[2] = {{.handle = ends.door->InputHandle()}, {.handle = kNoWaitHandle}};
  const auto start = Clock::now();
  EXPECT_EQ(KeyWait(entries, 2, 150), 0);
  EXPECT_GE(MsSince(start), 100);  // it waited, it did not return at once
  EXPECT_EQ(entries[0].ready, 0);
  EXPECT_EQ(entries[1].ready, 0);
}

TEST(KeyWait, SaysWhichHandleIsReady) {
  Ends quiet = Connected(), busy = Connected();
  ASSERT_TRUE(quiet.door && busy.door);
  WriteAll(*busy.caller, "k");
  WaitEntry entries[3] = {{.handle = quiet.door->InputHandle()},
                          {.handle = kNoWaitHandle},
                          {.handle = busy.door->InputHandle()}};
  const auto start = Clock::now();
  ASSERT_EQ(KeyWait(entries, 3, 5000), 1);
  EXPECT_LT(MsSince(start), 2000);  // woken by the key, not by the time-out
  EXPECT_EQ(entries[0].ready, 0);
  EXPECT_EQ(entries[1].ready, 0);
  EXPECT_TRUE(entries[2].ready & kWaitInput);
  char buf[4];
  IoResult r = busy.door->Read(buf, sizeof buf);
  ASSERT_EQ(r.status, IoStatus::Done);
  EXPECT_EQ(std::string(buf, r.bytes), "k");
  // Read, the input is no longer ready: the wait sleeps again.
  EXPECT_EQ(KeyWait(entries, 3, 100), 0);

  // One handle in two entries (a line and a keyboard on the same one): both see it.
  WriteAll(*busy.caller, "j");
  WaitEntry twice[2] = {{.handle = busy.door->InputHandle()}, {.handle = busy.door->InputHandle()}};
  ASSERT_EQ(KeyWait(twice, 2, 5000), 2);
  EXPECT_TRUE(twice[0].ready & kWaitInput);
  EXPECT_TRUE(twice[1].ready & kWaitInput);
}

}  // namespace
}  // namespace lnr
