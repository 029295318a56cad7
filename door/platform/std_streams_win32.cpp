#include "door/platform/std_streams.h"

#include <io.h>
#include <windows.h>

#include <condition_variable>
#include <memory>
#include <mutex>
#include <string>

namespace lnr {

namespace {

constexpr size_t kReadAhead = 16384;  // read from the board ahead of the line at most

// A pipe cannot be waited on, so a thread of its own reads the input and sets an event when
// there is some (or the input has ended); the key wait waits on the event.  The state is
// shared with the thread, which may outlive the line blocked in its read.
struct Reader {
  std::mutex m;
  std::condition_variable room;
  std::string data;
  bool ended = false;      // end of input or an error: the caller is gone
  bool stopped = false;    // the line has gone
  HANDLE event = nullptr;  // manual-reset: set while data waits or the input has ended

  ~Reader() {
    if (event) CloseHandle(event);
  }

  struct Start {
    std::shared_ptr<Reader> reader;
    HANDLE in;
  };
  static DWORD WINAPI Thread(void* arg) {
    std::unique_ptr<Start> start(static_cast<Start*>(arg));
    Run(start->reader, start->in);
    return 0;
  }
  static void Run(const std::shared_ptr<Reader>& r, HANDLE in) {
    char buf[512];
    for (;;) {
      DWORD n = 0;
      const BOOL ok = ReadFile(in, buf, sizeof buf, &n, nullptr);
      std::unique_lock<std::mutex> lock(r->m);
      if (!ok || n == 0) {  // a console read of 0 is end of input as well
        r->ended = true;
        SetEvent(r->event);
        return;
      }
      r->data.append(buf, n);
      SetEvent(r->event);
      // A flood waits in the pipe, not here.
      r->room.wait(lock, [&] { return r->data.size() < kReadAhead || r->stopped; });
      if (r->stopped) return;
    }
  }
};

class HandleStreams final : public StdStreamsIo {
 public:
  HandleStreams(int in, int out)
      : in_(in >= 0 ? reinterpret_cast<HANDLE>(_get_osfhandle(in)) : INVALID_HANDLE_VALUE),
        out_(out >= 0 ? reinterpret_cast<HANDLE>(_get_osfhandle(out)) : INVALID_HANDLE_VALUE) {}
  ~HandleStreams() override {
    Restore();
    if (!reader_) return;
    {
      std::lock_guard<std::mutex> lock(reader_->m);
      reader_->stopped = true;
    }
    reader_->room.notify_all();
    if (thread_) {
      CancelSynchronousIo(thread_);  // if the cancel misses it, it stays in its read on its own state
      CloseHandle(thread_);
    }
  }

  IoResult Read(char* buf, size_t len) override {
    Start();
    if (!reader_) return {IoStatus::Gone};
    std::lock_guard<std::mutex> lock(reader_->m);
    if (reader_->data.empty()) {
      if (reader_->ended) return {IoStatus::Gone};
      ResetEvent(reader_->event);
      return {IoStatus::Again};
    }
    const size_t n = std::min(len, reader_->data.size());
    reader_->data.copy(buf, n);
    reader_->data.erase(0, n);
    if (reader_->data.empty() && !reader_->ended) ResetEvent(reader_->event);
    reader_->room.notify_all();
    return {IoStatus::Done, n};
  }
  // A write to a pipe waits until the board has taken it.
  IoResult Write(const char* data, size_t len) override {
    DWORD n = 0;
    if (out_ == INVALID_HANDLE_VALUE || !WriteFile(out_, data, static_cast<DWORD>(len), &n, nullptr) || n == 0)
      return {IoStatus::Gone};
    return {IoStatus::Done, n};
  }
  IoStatus WaitWritable(int) override { return IoStatus::Done; }
  bool PeerGone() override {
    Start();
    if (!reader_) return true;
    std::lock_guard<std::mutex> lock(reader_->m);
    return reader_->ended;
  }
  WaitHandle InputHandle() const override { return reader_ ? reader_->event : kNoWaitHandle; }

  void UseNonBlockingOutput() override { Start(); }
  bool HasOwnOutput() const override { return false; }
  bool InputIsTerminal() override { return in_ != INVALID_HANDLE_VALUE && GetFileType(in_) == FILE_TYPE_CHAR; }
  std::string TerminalName() override { return ""; }
  bool MakeRaw() override {
    if (!GetConsoleMode(in_, &savedMode_)) return false;
    // No line mode, echo or Ctrl-C; the keys as a terminal sends them where the console can.
    rawSet_ = SetConsoleMode(in_, ENABLE_VIRTUAL_TERMINAL_INPUT) || SetConsoleMode(in_, 0);
    return rawSet_;
  }
  void DropTypeAhead() override { FlushConsoleInputBuffer(in_); }
  void SetSpeed(int32_t) override {}  // a console or pipe has none
  void Drain() override {}            // a pipe's writes have been taken already
  void Restore() override {
    if (rawSet_) SetConsoleMode(in_, savedMode_);
    rawSet_ = false;
  }

 private:
  // The thread starts with the first use, so a line only made is not read from.
  void Start() {
    if (reader_ || in_ == INVALID_HANDLE_VALUE) return;
    auto r = std::make_shared<Reader>();
    r->event = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    if (!r->event) return;
    auto start = std::make_unique<Reader::Start>(Reader::Start{r, in_});
    thread_ = CreateThread(nullptr, 0, Reader::Thread, start.get(), 0, nullptr);
    if (!thread_) return;
    (void)start.release();  // the thread's now
    reader_ = r;
  }

  HANDLE in_, out_;  // the board's, never closed
  std::shared_ptr<Reader> reader_;
  HANDLE thread_ = nullptr;
  DWORD savedMode_ = 0;
  bool rawSet_ = false;
};

}  // namespace

bool IsControllingTerminal(int) { return false; }

void WriteStandardOutput(std::string_view text) {
  DWORD n = 0;
  WriteFile(GetStdHandle(STD_OUTPUT_HANDLE), text.data(), static_cast<DWORD>(text.size()), &n, nullptr);
}

std::unique_ptr<StdStreamsIo> StdStreams(int in, int out) { return std::make_unique<HandleStreams>(in, out); }

}  // namespace lnr
