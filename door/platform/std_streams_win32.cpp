#include "door/platform/std_streams.h"

#include <io.h>
#include <windows.h>

#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <string>

#include "door/platform/stop_requests.h"

namespace lnr {

namespace {

constexpr size_t kReadAhead = 16384;   // read from the board ahead of the line at most
constexpr size_t kWriteAhead = 16384;  // handed to the writer, not yet taken by the board
constexpr DWORD kDrainMs = 30000;      // the longest wait for the board to take the last output
constexpr DWORD kStoppingDrainMs = 200;

// A pipe can neither be waited on nor written without blocking, so a thread of its own reads
// the input and another writes the output; each shares its state with the line and sets an
// event the line's waits wait on.  A thread may outlive the line blocked in its call: it
// holds the state too.
struct Pump {
  std::mutex m;
  std::condition_variable change;
  std::string data;
  bool ended = false;      // end of input, or a failed write: the caller is gone
  bool stopped = false;    // the line has gone
  bool busy = false;       // the writer is in a write
  HANDLE event = nullptr;  // manual-reset; reader: data or the end waits; writer: room or the end

  Pump() : event(CreateEventW(nullptr, TRUE, FALSE, nullptr)) {}
  ~Pump() {
    if (event) CloseHandle(event);
  }

  void Stop() {
    {
      std::lock_guard<std::mutex> lock(m);
      stopped = true;
    }
    change.notify_all();
  }
};

struct PumpStart {
  std::shared_ptr<Pump> pump;
  HANDLE handle;
};

DWORD WINAPI ReadThread(void* arg) {
  std::unique_ptr<PumpStart> start(static_cast<PumpStart*>(arg));
  Pump& r = *start->pump;
  char buf[512];
  for (;;) {
    DWORD n = 0;
    const BOOL ok = ReadFile(start->handle, buf, sizeof buf, &n, nullptr);
    std::unique_lock<std::mutex> lock(r.m);
    if (!ok || n == 0) {  // a console read of 0 is end of input as well
      r.ended = true;
      SetEvent(r.event);
      return 0;
    }
    r.data.append(buf, n);
    SetEvent(r.event);
    // A flood waits in the pipe, not here.
    r.change.wait(lock, [&] { return r.data.size() < kReadAhead || r.stopped; });
    if (r.stopped) return 0;
  }
}

DWORD WINAPI WriteThread(void* arg) {
  std::unique_ptr<PumpStart> start(static_cast<PumpStart*>(arg));
  Pump& w = *start->pump;
  for (;;) {
    std::string chunk;
    {
      std::unique_lock<std::mutex> lock(w.m);
      w.change.wait(lock, [&] { return !w.data.empty() || w.stopped; });
      if (w.data.empty()) return 0;  // stopped, everything written
      chunk.swap(w.data);
      w.busy = true;
    }
    DWORD done = 0;
    bool ok = true;
    while (ok && done < chunk.size()) {
      DWORD n = 0;
      ok = WriteFile(start->handle, chunk.data() + done, static_cast<DWORD>(chunk.size() - done), &n, nullptr) && n > 0;
      done += n;
    }
    std::lock_guard<std::mutex> lock(w.m);
    w.busy = false;
    if (!ok) w.ended = true;  // the board closed its end: the caller is gone
    SetEvent(w.event);        // room again (or the end)
    w.change.notify_all();
    if (!ok) return 0;
  }
}

HANDLE StartPump(const std::shared_ptr<Pump>& pump, HANDLE handle, LPTHREAD_START_ROUTINE run) {
  if (!pump->event) return nullptr;
  auto start = std::make_unique<PumpStart>(PumpStart{pump, handle});
  HANDLE thread = CreateThread(nullptr, 0, run, start.get(), 0, nullptr);
  if (thread) (void)start.release();  // the thread's now
  return thread;
}

void EndPump(const std::shared_ptr<Pump>& pump, HANDLE thread) {
  if (!pump) return;
  pump->Stop();
  if (!thread) return;
  CancelSynchronousIo(thread);  // if the cancel misses it, it stays in its call on its own state
  CloseHandle(thread);
}

class HandleStreams final : public StdStreamsIo {
 public:
  HandleStreams(int in, int out)
      : in_(in >= 0 ? reinterpret_cast<HANDLE>(_get_osfhandle(in)) : INVALID_HANDLE_VALUE),
        out_(out >= 0 ? reinterpret_cast<HANDLE>(_get_osfhandle(out)) : INVALID_HANDLE_VALUE) {}
  ~HandleStreams() override {
    Restore();
    EndPump(reader_, readThread_);
    EndPump(writer_, writeThread_);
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
    reader_->change.notify_all();
    return {IoStatus::Done, n};
  }
  IoResult Write(const char* data, size_t len) override {
    Start();
    if (!writer_) return WriteNow(data, len);
    std::lock_guard<std::mutex> lock(writer_->m);
    if (writer_->ended) return {IoStatus::Gone};
    const size_t room = kWriteAhead - std::min(kWriteAhead, writer_->data.size());
    if (room == 0) {
      ResetEvent(writer_->event);
      return {IoStatus::Again};
    }
    const size_t n = std::min(len, room);
    writer_->data.append(data, n);
    writer_->change.notify_all();
    return {IoStatus::Done, n};
  }
  IoStatus WaitWritable(int timeoutMs) override {
    if (!writer_) return IoStatus::Done;
    HANDLE handles[2] = {writer_->event, StopRequestHandle()};
    const DWORD count = handles[1] ? 2 : 1;
    const DWORD r = WaitForMultipleObjects(count, handles, FALSE, static_cast<DWORD>(timeoutMs));
    if (r == WAIT_OBJECT_0 + 1) return IoStatus::Interrupted;  // the door is asked to end
    if (r != WAIT_OBJECT_0) return IoStatus::Gone;             // a board that takes no output
    std::lock_guard<std::mutex> lock(writer_->m);
    return writer_->ended ? IoStatus::Gone : IoStatus::Done;
  }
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
  // The output handed to the writer reaches the board before the door goes on (or ends).
  void Drain() override {
    if (!writer_) return;
    const bool stopping = StopRequestHandle() && WaitForSingleObject(StopRequestHandle(), 0) == WAIT_OBJECT_0;
    std::unique_lock<std::mutex> lock(writer_->m);
    writer_->change.wait_for(lock, std::chrono::milliseconds(stopping ? kStoppingDrainMs : kDrainMs),
                             [&] { return (writer_->data.empty() && !writer_->busy) || writer_->ended; });
  }
  void Restore() override {
    if (rawSet_) SetConsoleMode(in_, savedMode_);
    rawSet_ = false;
  }

 private:
  // The threads start with the first use, so a line only made is not read from.
  void Start() {
    if (!reader_ && in_ != INVALID_HANDLE_VALUE) {
      auto r = std::make_shared<Pump>();
      if ((readThread_ = StartPump(r, in_, ReadThread))) reader_ = r;
    }
    if (!writer_ && out_ != INVALID_HANDLE_VALUE) {
      auto w = std::make_shared<Pump>();
      if ((writeThread_ = StartPump(w, out_, WriteThread))) writer_ = w;
    }
  }
  // Without a writer thread (none could start): the write blocks.
  IoResult WriteNow(const char* data, size_t len) {
    DWORD n = 0;
    if (out_ == INVALID_HANDLE_VALUE || !WriteFile(out_, data, static_cast<DWORD>(len), &n, nullptr) || n == 0)
      return {IoStatus::Gone};
    return {IoStatus::Done, n};
  }

  HANDLE in_, out_;  // the board's, never closed
  std::shared_ptr<Pump> reader_, writer_;
  HANDLE readThread_ = nullptr, writeThread_ = nullptr;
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
