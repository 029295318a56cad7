// The caller's line transports over real descriptors: pty pairs, pipes, socket pairs and a
// loopback TCP connection.
#include <arpa/inet.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <pty.h>
#include <sys/socket.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <memory>
#include <string>
#include <vector>

#include "door/line/caller_line.h"
#include "door/line/serial_line.h"
#include "door/line/serial_speed.h"
#include "door/line/stdio_line.h"
#include "door/line/telnet_filter.h"
#include "door/line/telnet_socket_line.h"
#include "door/platform/fd_io_posix.h"
#include "door/platform/socket.h"

namespace lnr {
namespace {

// Reads what the far end has received, waiting up to a second for `want` bytes.
std::string ReadFar(int fd, size_t want) {
  // Each poll() waits up to a second of its own, so a slow trickle can take longer in all. The
  // result may exceed `want`, since a read takes up to 256 bytes; a shorter one means a timeout,
  // an error or end of file, which the caller's comparison then reports.
  std::string got;
  while (got.size() < want) {
    pollfd p{fd, POLLIN, 0};
    if (poll(&p, 1, 1000) <= 0) break;
    char buf[256];
    ssize_t n = read(fd, buf, sizeof buf);
    if (n <= 0) break;
    got.append(buf, static_cast<size_t>(n));
  }
  return got;
}

// The far end is expected to take the whole string in one write. A failed ASSERT returns only from
// this helper, so the calling test runs on with the failure recorded.
void WriteFar(int fd, const std::string& s) {
  ASSERT_EQ(write(fd, s.data(), s.size()), static_cast<ssize_t>(s.size()));
}

// Everything the line receives within a second, until `want` bytes have come.
std::string ReceiveAll(Line& line, size_t want) {
  // A hundred rounds of at most 10 ms each make up the second. The inner loop empties the line
  // without regard to `want`, so a surplus byte ends up in the result and fails the comparison. A
  // test that expects nothing passes `want` 1 and lets the rounds run out.
  std::string got;
  for (int i = 0; i < 100 && got.size() < want; ++i) {
    while (line.ByteWaiting()) got.push_back(static_cast<char>(line.Receive()));
    if (got.size() >= want) break;
    pollfd p{line.InputHandle(), POLLIN, 0};
    poll(&p, 1, 10);
  }
  return got;
}

// Carrier within a second of the far end going away.
bool CarrierGoesAway(Line& line) {
  // Asks up to 100 times, 10 ms apart, because the hang-up need not be visible at the first call
  // after the far end closes.
  for (int i = 0; i < 100; ++i) {
    if (!line.Carrier()) return true;
    usleep(10000);
  }
  return false;
}

// A literal with NUL bytes in it, whole.
template <size_t N>
std::string Bytes(const char (&s)[N]) {
  // The array size counts the closing NUL, hence N - 1. Building from a plain pointer would stop
  // at the first NUL: "1\r\0" "2" has N = 5 and gives four bytes here, but only two through a
  // pointer.
  return std::string(s, N - 1);
}

// One row of the filter table. Where the chunks are cut matters as much as their bytes, since each
// chunk is a separate call of Input.
struct FilterCase {
  const char* name;
  std::vector<std::string> chunks;  // as the reads deliver them
  std::string expected;
};

// Some literals are split, as in "\xFF" "b", because a hex escape takes every hex digit that
// follows it and would swallow the b.
TEST(TelnetFilter, StripsCommandsAndFoldsLineEnds) {
  // clang-format off
  const std::vector<FilterCase> cases = {
      {"plain bytes pass", {"abc"}, "abc"},
      {"IAC IAC is one 255", {"a\xFF\xFF" "b"}, "a\xFF" "b"},
      {"negotiation stripped", {"\xFF\xFB\x01x\xFF\xFD\x03y"}, "xy"},
      {"two-byte command stripped", {"a\xFF\xF1" "b"}, "ab"},
      {"subnegotiation stripped", {Bytes("\xFF\xFA\x18\x00VT100\xFF\xF0z")}, "z"},
      {"IAC IAC inside subnegotiation", {"\xFF\xFA\x18\xFF\xFF\xFF\xF0q"}, "q"},
      {"CR NUL is CR", {Bytes("1\r\0" "2")}, "1\r2"},
      {"CR LF is CR", {"1\r\n2"}, "1\r2"},
      {"CR CR stays two", {"\r\r\n"}, "\r\r"},
      {"lone LF stays", {"\n"}, "\n"},
      {"command split over reads", {"a\xFF", "\xFB", "\x01" "b"}, "ab"},
      {"CR LF split over reads", {"x\r", "\ny"}, "x\ry"},
      {"subnegotiation split", {Bytes("\xFF\xFA\x1F\x00"), Bytes("\x50\x00\x19\xFF"), "\xF0!"}, "!"},
      // However long, nothing between IAC SB and IAC SE is a key (600 "q" would be the quit question).
      {"overlong subnegotiation dropped to its end", {"\xFF\xFA\x18" + std::string(600, 'q') + "\xFF\xF0" "S"}, "S"},
      {"overlong subnegotiation over many reads",
       {"\xFF\xFA\x18", std::string(512, 'q'), std::string(512, 'q') + "\xFF", "\xF0" "S"}, "S"},
      {"subnegotiation without end gives no keys", {"\xFF\xFA\x18" + std::string(5000, 'q'), "Sq\r"}, ""},
      {"IAC IAC SE inside subnegotiation is no end", {"\xFF\xFA\x18\xFF\xFF\xF0q\xFF\xF0" "S"}, "S"},
  };
  // clang-format on
  for (const auto& c : cases) {
    // A new filter for each row keeps an unfinished command from leaking into the next one. Within
    // a row the same filter sees all chunks: for "a\xFF", "\xFB", "\x01" "b" it must remember the
    // half-read command across three calls to give "ab". Input adds to `out`, which is not cleared
    // between chunks.
    TelnetFilter f;
    std::string out;
    for (const auto& chunk : c.chunks) f.Input(chunk, out);
    EXPECT_EQ(out, c.expected) << c.name;
  }
  std::string out;
  // Towards the caller each 255 is doubled, so that the far end does not take it for the start of
  // a command: four bytes go in and six come out.
  TelnetFilter::Output(
      "a\xFF"
      "b\xFF",
      out);
  EXPECT_EQ(out,
            "a\xFF\xFF"
            "b\xFF\xFF");
}

TEST(SerialSpeed, NearestStandardRate) {
  // 14400 lies midway between 9600 and 19200, and 28800 midway between 19200 and 38400; the higher
  // rate is wanted in both. 76800 is 19200 above 57600 but 38400 below 115200, so it goes down.
  // Values outside the range end at 300 or 115200.
  const std::pair<int32_t, int32_t> cases[] = {
      {0, 300},       {300, 300},     {2400, 2400},   {14400, 19200},   {28800, 38400},
      {33600, 38400}, {50000, 57600}, {76800, 57600}, {115200, 115200}, {230400, 115200},
  };
  for (auto [in, want] : cases) EXPECT_EQ(NearestStandardSpeed(in), want) << in;
}

// fds[0] is handed to the line under test, which closes it, so the fixture looks after fds[1]
// only, the caller's end.
class SocketPair : public ::testing::Test {
 protected:
  void SetUp() override {
    // Writing to a closed peer would otherwise kill the whole test process; ignored, the signal
    // leaves write() to fail with EPIPE. The setting is process-wide and stays in force after the
    // test.
    std::signal(SIGPIPE, SIG_IGN);
    ASSERT_EQ(socketpair(AF_UNIX, SOCK_STREAM, 0, fds), 0);
  }
  void TearDown() override {
    // A test that hangs up by closing fds[1] sets it to -1, so that it is not closed twice; the
    // number might by then belong to another descriptor.
    if (fds[1] >= 0) close(fds[1]);
  }
  int fds[2] = {-1, -1};
};

TEST_F(SocketPair, TelnetBothWaysAndHangUp) {
  TelnetSocketLine line(fds[0], true);
  ASSERT_TRUE(line.Open(0));
  std::string out = "score \xFF!";
  line.Send(out.data(), out.size());
  line.Flush();
  // Eight bytes were sent, and the doubled 255 makes nine on the wire.
  EXPECT_EQ(ReadFar(fds[1], 9), "score \xFF\xFF!");

  // The three-byte negotiation vanishes, 255 255 becomes one 255, and CR NUL and CR LF become one
  // CR each. That leaves five keys: 4, 255, CR, 6, CR.
  WriteFar(fds[1], Bytes("\xFF\xFB\x01"
                         "4\xFF\xFF\r\0"
                         "6\r\n"));
  EXPECT_EQ(ReceiveAll(line, 5), "4\xFF\r6\r");

  EXPECT_TRUE(line.Carrier());
  close(fds[1]);
  fds[1] = -1;
  EXPECT_TRUE(CarrierGoesAway(line));
  line.Send("x", 1);
  line.Flush();  // nothing more to a gone caller, and no SIGPIPE
  EXPECT_FALSE(line.Carrier());
}

TEST_F(SocketPair, HangUpInsideAnEndlessSubnegotiationIsSeen) {
  TelnetSocketLine line(fds[0], true);
  ASSERT_TRUE(line.Open(0));
  // The subnegotiation never ends, so the filter swallows all 3003 bytes and no key may come out
  // of it.
  WriteFar(fds[1], "\xFF\xFA\x18" + std::string(3000, 'q'));
  EXPECT_EQ(ReceiveAll(line, 1), "");
  close(fds[1]);
  fds[1] = -1;
  // Reads that yield no keys must not hide the end of the stream: the line has to notice the
  // hang-up although the filter is still inside the subnegotiation.
  EXPECT_TRUE(CarrierGoesAway(line));
  EXPECT_FALSE(line.ByteWaiting());
}

TEST_F(SocketPair, EndingDoorGivesUpOnACallerWhoTakesNoOutput) {
  TelnetSocketLine line(fds[0], true);
  ASSERT_TRUE(line.Open(0));
  std::string flood(4 << 20, 'x');  // far more than the socket buffers hold; the far end never reads
  // The stop is noted before the output starts, so the line gives up on the full socket instead of
  // waiting for a reader that never comes. It then counts the caller as gone, which the carrier
  // check shows.
  NoteStopSignal();
  line.Send(flood.data(), flood.size());
  line.Flush();
  EXPECT_FALSE(line.Carrier());
  // The stop state lives outside the line object and would carry over into later tests.
  ClearStopSignal();
}

TEST_F(SocketPair, TelnetLayerOffPassesBytesAsTheyAre) {
  TelnetSocketLine line(fds[0], false);
  ASSERT_TRUE(line.Open(0));
  line.Send("\xFF", 1);
  line.Flush();
  EXPECT_EQ(ReadFar(fds[1], 1), "\xFF");
  // With the telnet layer on, these three bytes would be one negotiation command and give no key;
  // a lone 255 sent out would likewise become two bytes.
  WriteFar(fds[1], "\xFF\xFB\r");
  EXPECT_EQ(ReceiveAll(line, 3), "\xFF\xFB\r");
}

// Enter as clients send it (CR, CR LF, CR NUL) is one key on every line, the pair split over
// two reads included; a LF or NUL on its own stays a key.
TEST(LineEnds, EveryLineTakesCrLfAndCrNulAsOneKey) {
  std::signal(SIGPIPE, SIG_IGN);
  struct Case {
    const char* name;
    std::vector<std::string> chunks;  // as the caller's writes deliver them
    std::string keys;
  };
  // A CR absorbs at most one LF or NUL after it. In the last row the LF right after the CR is
  // dropped and the next one stays, so five bytes give four keys.
  const Case cases[] = {
      {"Cr", {"a\rb"}, "a\rb"},
      {"CrLf", {"a\r\nb"}, "a\rb"},
      {"CrNul", {Bytes("a\r\0b")}, "a\rb"},
      {"CrLfSplit", {"a\r", "\nb"}, "a\rb"},
      {"TwoEnters", {"\r\n\r\n"}, "\r\r"},
      {"CrCrLf", {"\r\r\n"}, "\r\r"},
      {"LoneLfAndNul", {Bytes("\n\0\r\n\n")}, Bytes("\n\0\r\n")},
  };
  // Left unscoped so that the failure message can print the kind as a number: 0, 1 or 2.
  enum Kind { Stdio, PlainSocket, Telnet };
  for (Kind kind : {Stdio, PlainSocket, Telnet}) {
    for (const Case& c : cases) {
      int in[2], out[2];
      std::unique_ptr<Line> line;
      if (kind == Stdio) {
        // Two one-way pipes stand for stdin and stdout: the test writes keys into in[1], the line
        // reads in[0] and would write to out[1].
        ASSERT_EQ(pipe(in), 0);
        ASSERT_EQ(pipe(out), 0);
        line = std::make_unique<StdioLine>(false, in[0], out[1]);
      } else {
        ASSERT_EQ(socketpair(AF_UNIX, SOCK_STREAM, 0, in), 0);
        // The socket kinds use in[0] both ways and need no second pair. These duplicates only give
        // the shared clean-up below valid descriptors to close.
        out[0] = dup(in[0]);
        out[1] = dup(in[0]);
        line = std::make_unique<TelnetSocketLine>(in[0], kind == Telnet);  // closes in[0]
      }
      ASSERT_TRUE(line->Open(0));
      std::string got;
      // All keys are taken after each chunk, so in the split case the CR has been delivered before
      // its LF arrives. The line must remember that CR to drop the LF.
      for (const std::string& chunk : c.chunks) {
        WriteFar(in[1], chunk);
        usleep(20000);  // each write read on its own
        while (line->ByteWaiting()) got.push_back(static_cast<char>(line->Receive()));
      }
      EXPECT_EQ(got, c.keys) << c.name << " on line kind " << kind;
      // The line goes first, while its descriptors are still open. The socket line closes in[0]
      // itself; the stdio line leaves it open, so only that kind needs the extra close below.
      line.reset();
      for (int fd : {in[1], out[0], out[1]}) close(fd);
      if (kind == Stdio) close(in[0]);
    }
  }
}

// Returns the option's value, or -1 when it cannot be read, which keeps a failed query apart from
// "off" (0).
int NoDelay(int fd) {
  int on = 0;
  socklen_t size = sizeof on;
  return getsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &on, &size) == 0 ? on : -1;
}

// A TCP connection on stdin/stdout sends at once too; a socket that is not TCP still opens.
TEST(TelnetSocket, NoDelayOnEveryTcpCallerAndNoFaultElsewhere) {
  int listener = socket(AF_INET, SOCK_STREAM, 0);
  ASSERT_GE(listener, 0);
  sockaddr_in addr{};
  // The port is left at 0, so the system picks a free one; getsockname() below writes it back into
  // `addr` for connect() to use.
  addr.sin_family = AF_INET;
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  ASSERT_EQ(bind(listener, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
  ASSERT_EQ(listen(listener, 1), 0);
  socklen_t len = sizeof addr;
  ASSERT_EQ(getsockname(listener, reinterpret_cast<sockaddr*>(&addr), &len), 0);
  int client = socket(AF_INET, SOCK_STREAM, 0);
  // The connection completes against the listen backlog, so one thread can connect first and
  // accept afterwards.
  ASSERT_EQ(connect(client, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
  int door = accept(listener, nullptr, nullptr);
  ASSERT_GE(door, 0);
  close(listener);
  // The option must be off beforehand, or finding it on after Open would prove nothing.
  ASSERT_EQ(NoDelay(door), 0);
  {
    StdioLine line(false, door, door);
    ASSERT_TRUE(line.Open(0));
    EXPECT_EQ(NoDelay(door), 1);
    line.Close();
  }
  // Close() on the stdio line leaves the descriptor open, so the test closes it.
  close(door);
  close(client);

  int sv[2];
  // A Unix socket has no TCP options; failing to set one there must not make Open fail.
  ASSERT_EQ(socketpair(AF_UNIX, SOCK_STREAM, 0, sv), 0);
  TelnetSocketLine unixLine(sv[0], false);
  EXPECT_TRUE(unixLine.Open(0));
  close(sv[1]);
}

TEST(TelnetSocket, LoopbackTcpConnection) {
  std::signal(SIGPIPE, SIG_IGN);
  int listener = socket(AF_INET, SOCK_STREAM, 0);
  ASSERT_GE(listener, 0);
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  ASSERT_EQ(bind(listener, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
  ASSERT_EQ(listen(listener, 1), 0);
  socklen_t len = sizeof addr;
  ASSERT_EQ(getsockname(listener, reinterpret_cast<sockaddr*>(&addr), &len), 0);
  int client = socket(AF_INET, SOCK_STREAM, 0);
  ASSERT_EQ(connect(client, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
  int door = accept(listener, nullptr, nullptr);
  ASSERT_GE(door, 0);
  close(listener);

  DoorConfig config;
  config.socketHandle = door;
  config.Fossil = true;  // a socket handle wins over the stdio line
  CallerInfo caller;
  OpenedLine opened = OpenCallerLine(config, caller);
  ASSERT_EQ(opened.kind, LineKind::TelnetSocket);
  ASSERT_TRUE(opened.opened);
  // The line belongs to `opened`, so this reference is good only while that object lives.
  Line& line = *opened.line;
  EXPECT_EQ(NoDelay(door), 1);  // small writes are not held back for the caller's ACK

  // The single 255 at the end is doubled, so 10001 bytes sent become 10002 received. This also
  // takes output through in more than one 256-byte read at the far end.
  std::string big(10000, 'x');
  big += "\xFF";
  line.Send(big.data(), big.size());
  line.Flush();
  std::string far = ReadFar(client, big.size() + 1);
  EXPECT_EQ(far.size(), big.size() + 1);
  EXPECT_EQ(far.substr(far.size() - 2), "\xFF\xFF");

  WriteFar(client,
           "\xFF\xFD\x18"
           "S\r\n");
  EXPECT_EQ(ReceiveAll(line, 2), "S\r");
  close(client);
  EXPECT_TRUE(CarrierGoesAway(line));
}

// The master is the caller's end and the slave the serial device. The fixture keeps its own slave
// descriptor, so the terminal and its settings outlive a line that opens the path and closes it
// again.
class PtyPair : public ::testing::Test {
 protected:
  void SetUp() override {
    char name[128];
    ASSERT_EQ(openpty(&master, &slave, name, nullptr, nullptr), 0);
    path = name;
  }
  void TearDown() override {
    if (master >= 0) close(master);
    if (slave >= 0) close(slave);
  }
  // Settings belong to the terminal and not to a descriptor, so this shows what the line changed
  // through a descriptor of its own.
  termios SlaveSettings() {
    termios t{};
    tcgetattr(slave, &t);
    return t;
  }
  int master = -1, slave = -1;
  std::string path;
};

TEST_F(PtyPair, SerialDeviceIsRaw8N1AtTheSpeedAndRestoredOnClose) {
  termios before = SlaveSettings();
  // The pty must start in line mode, or the check that it is restored at the end would pass
  // without any restoring.
  ASSERT_TRUE(before.c_lflag & ICANON);
  {
    SerialLine line(SerialFamily::Standard, path);
    ASSERT_TRUE(line.Open(1));
    line.SetSpeed(14400);
    termios t = SlaveSettings();
    EXPECT_FALSE(t.c_lflag & (ICANON | ECHO | ISIG));
    EXPECT_FALSE(t.c_oflag & OPOST);
    EXPECT_EQ(t.c_cflag & CSIZE, static_cast<tcflag_t>(CS8));
    EXPECT_FALSE(t.c_cflag & (PARENB | CSTOPB | HUPCL));
    // 14400 is no standard rate here and becomes 19200, as in the NearestStandardSpeed table.
    EXPECT_EQ(cfgetospeed(&t), static_cast<speed_t>(B19200));

    line.Send("\r\n\xC4", 3);
    line.Flush();
    EXPECT_EQ(ReadFar(master, 3), "\r\n\xC4");  // no output processing
    // The Enter must arrive as CR; a terminal with input translation (ICRNL) on would turn it into
    // LF.
    WriteFar(master, "4 6\r");
    EXPECT_EQ(ReceiveAll(line, 4), "4 6\r");
    EXPECT_TRUE(line.Carrier());
    line.Drain();
    line.Close();
  }
  termios after = SlaveSettings();
  EXPECT_TRUE(after.c_lflag & ICANON);
  EXPECT_FALSE(after.c_cflag & HUPCL);  // closing never hangs the call up
}

TEST_F(PtyPair, SerialHandleFromTheBbsIsUsedWithoutReopening) {
  DoorConfig config;
  // A duplicate, so that the line can have this descriptor while the fixture's `slave` stays open
  // for reading the settings.
  config.serialHandle = dup(slave);  // the descriptor the BBS handed down
  config.LockedBaud = 0;
  CallerInfo caller;
  // A caller speed is given on purpose: the check below shows that it is not applied to a handle
  // passed down already set up.
  caller.Baud = 2400;
  termios before = SlaveSettings();
  const speed_t speed = cfgetospeed(&before);
  {
    OpenedLine opened = OpenCallerLine(config, caller);
    ASSERT_EQ(opened.kind, LineKind::SerialHandle);
    ASSERT_TRUE(opened.opened);
    termios t = SlaveSettings();
    EXPECT_FALSE(t.c_lflag & (ICANON | ECHO | ISIG));
    EXPECT_EQ(cfgetospeed(&t), speed);  // the BBS's speed stays
    opened.line->Send("\xC4\r\n", 3);
    opened.line->Flush();
    EXPECT_EQ(ReadFar(master, 3), "\xC4\r\n");
    WriteFar(master, "5");
    EXPECT_EQ(ReceiveAll(*opened.line, 1), "5");
    opened.line->Close();
  }
  EXPECT_TRUE(SlaveSettings().c_lflag & ICANON);  // handed back as the BBS left it

  config.serialHandle = 1000;  // not open
  OpenedLine missing = OpenCallerLine(config, caller);
  EXPECT_FALSE(missing.opened);
  EXPECT_FALSE(LineOpenFailureText(missing.kind).empty());
}

// A pty has no carrier signal to read, so the line must report a carrier while the master is open
// and find the hang-up from the closed master instead.
TEST_F(PtyPair, SerialDeviceWithoutModemLinesCountsItsHangUp) {
  SerialLine line(SerialFamily::Standard, path);
  ASSERT_TRUE(line.Open(1));
  EXPECT_TRUE(line.Carrier());
  close(master);
  master = -1;
  EXPECT_TRUE(CarrierGoesAway(line));
}

TEST_F(PtyPair, LockedSpeedWinsOverTheCallersSpeed) {
  DoorConfig config;
  // The device path decides what is opened, although a COM port is set as well; the kind is still
  // Internal.
  config.serialDevice = path;
  config.ComPort = 2;
  config.LockedBaud = 19200;
  CallerInfo caller;
  caller.Baud = 2400;
  OpenedLine opened = OpenCallerLine(config, caller);
  ASSERT_EQ(opened.kind, LineKind::Internal);
  ASSERT_TRUE(opened.opened);
  // Read while `opened` is alive, since closing the line puts the earlier settings back.
  termios t = SlaveSettings();
  EXPECT_EQ(cfgetospeed(&t), static_cast<speed_t>(B19200));
}

TEST(SerialDevice, ComZeroAndMissingDevicesDoNotOpen) {
  // Port numbers start at 1 and device numbers at 0, so COM n is device n - 1. COM 0 therefore has
  // no device, and Open(0) without a path must fail.
  EXPECT_EQ(SerialDevicePath(SerialFamily::Standard, 1), "/dev/ttyS0");
  EXPECT_EQ(SerialDevicePath(SerialFamily::Standard, 4), "/dev/ttyS3");
  EXPECT_EQ(SerialDevicePath(SerialFamily::DigiBoard, 2), "/dev/ttyD1");
  SerialLine com0(SerialFamily::Standard);
  EXPECT_FALSE(com0.Open(0));
  // The path given here must win over port 1, whose /dev/ttyS0 may exist on the machine running
  // the test.
  SerialLine missing(SerialFamily::Standard, "/nonexistent/ttyS0");
  EXPECT_FALSE(missing.Open(1));
  EXPECT_TRUE(LineOpenFailureText(LineKind::Internal).empty());
  EXPECT_EQ(LineOpenFailureText(LineKind::DigiBoard),
            std::vector<std::string>{"DigiDriver was not initialized properly!"});
  EXPECT_EQ(LineOpenFailureText(LineKind::Fossil).at(0),
            "Fossil was not initialized properly! You should change to INTERNAL");
}

TEST_F(PtyPair, FossilOnATtyIsRawWhileRunningAndRestoredAtClose) {
  {
    StdioLine line(false, slave, slave);
    ASSERT_TRUE(line.Open(0));
    EXPECT_FALSE(SlaveSettings().c_lflag & (ICANON | ECHO));
    WriteFar(master, "q");
    EXPECT_EQ(ReceiveAll(line, 1), "q");  // no line mode: one key is enough
    line.Close();
  }
  EXPECT_TRUE(SlaveSettings().c_lflag & ICANON);
  EXPECT_TRUE(SlaveSettings().c_lflag & ECHO);
}

// The `true` passed to StdioLine is what differs from the test before: here neither Open,
// SetSpeed(300) nor Close may change the terminal.
TEST_F(PtyPair, ExtendedFossilLeavesTheLineAsTheBbsSetIt) {
  termios before = SlaveSettings();
  {
    StdioLine line(true, slave, slave);
    ASSERT_TRUE(line.Open(0));
    line.SetSpeed(300);
    line.Close();
  }
  termios after = SlaveSettings();
  EXPECT_EQ(after.c_lflag, before.c_lflag);
  EXPECT_EQ(cfgetospeed(&after), cfgetospeed(&before));
  EXPECT_NE(fcntl(slave, F_GETFD), -1);  // never closed
}

TEST(StdioLine, PipeClosedIsAHangUp) {
  int in[2], out[2];
  ASSERT_EQ(pipe(in), 0);
  ASSERT_EQ(pipe(out), 0);
  StdioLine line(false, in[0], out[1]);
  ASSERT_TRUE(line.Open(0));
  line.Send("hi", 2);
  line.Flush();
  EXPECT_EQ(ReadFar(out[0], 2), "hi");
  // This key is never received by the test, so the carrier must drop even with input still unread.
  WriteFar(in[1], "S");
  close(in[1]);
  EXPECT_TRUE(CarrierGoesAway(line));
  close(in[0]);
  close(out[0]);
  close(out[1]);
}

// A board's relay that stops reading: the door's output must not block it for ever, and the
// descriptor the board handed over keeps its own (blocking) flags.
TEST(StdioLine, EndingDoorGivesUpOnAPipeNobodyReads) {
  int in[2], out[2];
  ASSERT_EQ(pipe(in), 0);
  ASSERT_EQ(pipe(out), 0);
  {
    StdioLine line(false, in[0], out[1]);
    ASSERT_TRUE(line.Open(0));
    // O_NONBLOCK belongs to the open file and is shared with whoever else holds it, so setting it
    // here would change the board's own end too. The line has to avoid blocking without that flag.
    EXPECT_EQ(fcntl(out[1], F_GETFL) & O_NONBLOCK, 0);
    std::string flood(4 << 20, 'x');  // far more than a pipe holds
    NoteStopSignal();
    line.Send(flood.data(), flood.size());
    line.Flush();
    EXPECT_FALSE(line.Carrier());
    ClearStopSignal();
    line.Close();
  }
  EXPECT_EQ(fcntl(out[1], F_GETFL) & O_NONBLOCK, 0);
  for (int fd : {in[0], in[1], out[0], out[1]}) close(fd);
}

// A transport that hands out short writes and interruptions.
struct ScriptedWrites final : LineIo {
  std::vector<ssize_t> script;  // >0: bytes to take, -1: interrupted, -2: gone (EPIPE)
  std::string written;
  IoResult Read(char*, size_t) override { return {IoStatus::Again}; }
  IoResult Write(const char* data, size_t len) override {
    // Each call uses up one step; once the script is empty, everything offered is taken.
    ssize_t step = script.empty() ? static_cast<ssize_t>(len) : script.front();
    if (!script.empty()) script.erase(script.begin());
    if (step == -1) return {IoStatus::Interrupted};
    if (step == -2) return {IoStatus::Gone};
    // A step larger than the data means "all of it", as the 100 in the test below.
    size_t n = std::min(len, static_cast<size_t>(step));
    written.append(data, n);
    return {IoStatus::Done, n};
  }
  // Always ready and never gone, so that a lost carrier can come only from a scripted write.
  IoStatus WaitWritable(int) override { return IoStatus::Done; }
  bool PeerGone() override { return false; }
  WaitHandle InputHandle() const override { return kNoWaitHandle; }
};

TEST(StreamLine, FlushSurvivesShortWritesAndInterruptions) {
  // These descriptor numbers are never used for output, because SetIo puts the scripted transport
  // in place before anything is sent.
  StdioLine line(false, -1, 99);
  auto owned = std::make_unique<ScriptedWrites>();
  // Taken before the move, so the test can still reach the transport; it stays valid as long as
  // the line owns it.
  ScriptedWrites& io = *owned;
  line.SetIo(std::move(owned));
  // The writes take 3 bytes and then 1, with an interruption after each, and the last step takes
  // all that is offered. Every byte of the 13 must arrive once and in order, so an interrupted
  // write is repeated from the same place.
  io.script = {3, -1, 1, -1, 100};
  line.Send("hello, ", 7);
  line.Send("bowler", 6);
  line.Flush();
  EXPECT_EQ(io.written, "hello, bowler");
  EXPECT_TRUE(line.Carrier());

  // Two bytes get through before the far end is gone; the other two are given up.
  io.script = {2, -2};
  io.written.clear();
  line.Send("gone", 4);
  line.Flush();
  EXPECT_EQ(io.written, "go");
  EXPECT_FALSE(line.Carrier());  // EPIPE: the caller hung up
}

// The descriptor transport's reading of what write() gives: each errno as the line needs it.
TEST(StreamLine, DescriptorWriteResultsByErrno) {
  struct Case {
    const char* name;
    ssize_t result;
    int error;
    IoStatus status;
    size_t bytes;
  };
  // Static so that the lambda below can read it without a capture.
  static const Case* current = nullptr;
  const Case cases[] = {
      {"short write", 2, 0, IoStatus::Done, 2},    {"interrupted", -1, EINTR, IoStatus::Interrupted, 0},
      {"full", -1, EAGAIN, IoStatus::Again, 0},    {"hung up", -1, EPIPE, IoStatus::Gone, 0},
      {"device gone", -1, EIO, IoStatus::Gone, 0}, {"nothing taken", 0, 0, IoStatus::Gone, 0},
  };
  for (const Case& c : cases) {
    current = &c;
    FdIo io(-1, 99);
    // Replaces the real write(), so descriptor 99 is not touched. A result of 0 for four bytes
    // offered counts as gone, since repeating it could go on for ever.
    io.SetWrite([](int, const void*, size_t) -> ssize_t {
      errno = current->error;
      return current->result;
    });
    IoResult r = io.Write("abcd", 4);
    EXPECT_EQ(r.status, c.status) << c.name;
    EXPECT_EQ(r.bytes, c.bytes) << c.name;
  }
}

// The same over a real pipe: bytes through, nothing waiting, a full pipe and its stall limit,
// the reader gone.
TEST(StreamLine, DescriptorWritesReadAsTheLineExpects) {
  int p[2];
  ASSERT_EQ(pipe(p), 0);
  std::signal(SIGPIPE, SIG_IGN);
  // Only the write end is set non-blocking by the test, so that write() on a full pipe fails with
  // EAGAIN. The read end is not, and Read must still answer Again on an empty pipe.
  ASSERT_EQ(fcntl(p[1], F_SETFL, O_NONBLOCK), 0);
  FdIo io(p[0], p[1]);
  IoResult r = io.Write("abc", 3);
  EXPECT_EQ(r.status, IoStatus::Done);
  EXPECT_EQ(r.bytes, 3u);
  char buf[8];
  r = io.Read(buf, sizeof buf);
  EXPECT_EQ(r.status, IoStatus::Done);
  EXPECT_EQ(std::string(buf, r.bytes), "abc");
  EXPECT_EQ(io.Read(buf, sizeof buf).status, IoStatus::Again);  // nothing waiting
  std::string flood(1 << 20, 'x');
  // Nobody reads, so the writes fill the pipe until one takes nothing.
  while (io.Write(flood.data(), flood.size()).status == IoStatus::Done) {
  }
  EXPECT_EQ(io.Write("y", 1).status, IoStatus::Again);  // the pipe is full
  // Running out of time is reported as Gone and not as Again, so a stalled reader is treated like
  // a hang-up.
  EXPECT_EQ(io.WaitWritable(10), IoStatus::Gone);       // and stays so: the stall limit
  // With no reader left, the same write that was refused as full now fails for good.
  close(p[0]);
  EXPECT_EQ(io.Write("y", 1).status, IoStatus::Gone);  // EPIPE
  close(p[1]);
}

TEST(StreamLine, HangupSignalDropsTheCarrier) {
  int p[2];
  ASSERT_EQ(pipe(p), 0);
  StdioLine line(false, p[0], p[1]);
  // Both pipe ends stay open throughout, so the noted signal alone can make the carrier drop.
  EXPECT_TRUE(line.Carrier());
  NoteHangupSignal();
  EXPECT_FALSE(line.Carrier());
  // The signal state is shared by all lines and must be cleared for the tests that follow.
  ClearHangupSignal();
  close(p[0]);
  close(p[1]);
}

TEST(CallerLine, KindFromTheSettings) {
  int sv[2];
  // One row needs a descriptor that really is a socket, because the choice depends on what the
  // handle is and not just on its being set.
  ASSERT_EQ(socketpair(AF_UNIX, SOCK_STREAM, 0, sv), 0);
  struct Case {
    const char* name;
    int socket;
    bool fossil, extended, digi;
    LineKind want;
  };
  const Case cases[] = {
      {"default is the serial port", -1, false, false, false, LineKind::Internal},
      {"DIGI", -1, false, false, true, LineKind::DigiBoard},
      {"FOSSIL over DIGI", -1, true, false, true, LineKind::Fossil},
      {"XFOSSIL", -1, true, true, false, LineKind::ExtendedFossil},
      {"socket handle", sv[0], false, false, false, LineKind::TelnetSocket},
      {"handle that is no socket means stdio", 0 + 1000, false, false, false, LineKind::Fossil},
  };
  for (const auto& c : cases) {
    DoorConfig config;
    config.socketHandle = c.socket;
    config.Fossil = c.fossil;
    config.ExtendedFossil = c.extended;
    config.DigiBoard = c.digi;
    EXPECT_EQ(ChooseLineKind(config), c.want) << c.name;
  }
  // Choosing a kind opens no line and takes no ownership, so the test closes both ends itself.
  close(sv[0]);
  close(sv[1]);
}

}  // namespace
}  // namespace lnr
