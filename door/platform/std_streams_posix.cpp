/*
 * Serves the caller's line over the board's descriptors through one FdIo, and can put a second in
 * front whose output is a private, non-blocking reopening of the same pipe or terminal. Reads,
 * writes and output waits go through Current(), which picks the second while it exists, so callers
 * never notice the switch. Raw mode and speed act on the input terminal. Restore() undoes raw mode
 * and the switch, and the destructor runs it too.
 */
#include "door/platform/std_streams.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>

#include "door/platform/fd_io_posix.h"
#include "door/platform/socket.h"

namespace lnr {

namespace {

class FdStreams final : public StdStreamsIo {
 public:
  FdStreams(int in, int out) : fd_(in, out), bbsOut_(out) {}
  ~FdStreams() override { Restore(); }

  IoResult Read(char* buf, size_t len) override { return Current().Read(buf, len); }
  IoResult Write(const char* data, size_t len) override { return Current().Write(data, len); }
  IoStatus WaitWritable(int timeoutMs) override { return Current().WaitWritable(timeoutMs); }
  bool PeerGone() override { return Current().PeerGone(); }
  WaitHandle InputHandle() const override { return fd_.In(); }

  bool HasOwnOutput() const override { return own_ != nullptr; }
  bool InputIsTerminal() override { return isatty(fd_.In()); }
  std::string TerminalName() override {
    const char* name = isatty(fd_.In()) ? ttyname(fd_.In()) : nullptr;
    return name ? name : "";
  }
  bool MakeRaw() override {
    if (!isatty(fd_.In()) || tcgetattr(fd_.In(), &saved_) != 0) return false;
    termios raw = saved_;
    cfmakeraw(&raw);
    // A read returns as soon as one byte has come, with no timer.
    raw.c_cc[VMIN] = 1;
    raw.c_cc[VTIME] = 0;
    rawSet_ = tcsetattr(fd_.In(), TCSADRAIN, &raw) == 0;  // type-ahead is kept
    return rawSet_;
  }
  void DropTypeAhead() override {
    if (isatty(fd_.In())) tcflush(fd_.In(), TCIFLUSH);
  }
  void SetSpeed(int32_t standardBps) override { SetTerminalSpeed(fd_.In(), standardBps); }
  void Drain() override {
    const int out = Current().Out();
    if (!isatty(out)) return;
    // A signal can cut the wait short with EINTR, and it then starts again; any other error ends
    // it.
    while (tcdrain(out) != 0 && errno == EINTR) {
    }
  }
  void Restore() override {
    own_.reset();
    // The flag makes repeated calls harmless, such as an explicit one followed by the
    // destructor's.
    if (rawSet_) {
      tcsetattr(fd_.In(), TCSADRAIN, &saved_);
      rawSet_ = false;
    }
  }

 private:
  // A regular file never blocks and is left as it is.
  void UseNonBlockingOutput() override {
    struct stat st {};
    if (own_ || bbsOut_ < 0 || fstat(bbsOut_, &st) != 0) return;
    // Linux refuses to open a socket through /proc, so only the write function is exchanged here.
    if (S_ISSOCK(st.st_mode)) {
      fd_.SetWrite(SocketWrite);
      SendSmallWritesAtOnce(bbsOut_);  // a caller's TCP connection on stdin/stdout (inetd style)
      return;
    }
    if (!S_ISFIFO(st.st_mode) && !S_ISCHR(st.st_mode)) return;
    // Opening the path, /proc/self/fd/1 for descriptor 1, makes a new open file description with
    // its own flags; dup() would share the board's.
    const std::string path = "/proc/self/fd/" + std::to_string(bbsOut_);
    UniqueFd fd(::open(path.c_str(), O_WRONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
    if (!fd.Valid()) return;  // writes then block as plain stdout does
    const int own = fd.Get();
    own_ = std::make_unique<FdIo>(fd_.In(), own, std::move(fd));
  }

  FdIo& Current() { return own_ ? *own_ : fd_; }

  FdIo fd_;                    // the board's descriptors, used as they are
  std::unique_ptr<FdIo> own_;  // the same input, and our own non-blocking output
  int bbsOut_;
  bool rawSet_ = false;
  termios saved_{};
};

}  // namespace

// tcgetsid() fails for a terminal that is not the caller's controlling one.
bool IsControllingTerminal(int handle) { return handle >= 0 && isatty(handle) && tcgetsid(handle) != -1; }

void WriteStandardOutput(std::string_view text) {
  ssize_t ignored = write(STDOUT_FILENO, text.data(), text.size());
  (void)ignored;
}

std::unique_ptr<StdStreamsIo> StdStreams(int in, int out) { return std::make_unique<FdStreams>(in, out); }

}  // namespace lnr
