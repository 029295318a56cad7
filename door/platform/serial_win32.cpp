#include "door/platform/serial.h"

#include <windows.h>
#include <winternl.h>

#include <cstdint>

namespace lnr {

namespace {

HANDLE AsHandle(int handle) { return reinterpret_cast<HANDLE>(static_cast<uintptr_t>(static_cast<unsigned>(handle))); }

// A handle opened for synchronous I/O cannot wait on the port while a write goes on (the
// system runs one call at a time on it).  FileModeInformation tells (ZwQueryInformationFile).
bool OpenedForOverlappedIo(HANDLE h) {
  using QueryFn = LONG(NTAPI*)(HANDLE, IO_STATUS_BLOCK*, void*, ULONG, int);
  static const auto query = reinterpret_cast<QueryFn>(
      reinterpret_cast<void*>(GetProcAddress(GetModuleHandleW(L"ntdll.dll"), "NtQueryInformationFile")));
  if (!query) return false;
  constexpr int kFileModeInformation = 16;
  constexpr ULONG kSynchronousIo = 0x10 | 0x20;  // FILE_SYNCHRONOUS_IO_ALERT, _NONALERT
  IO_STATUS_BLOCK status{};
  ULONG mode = 0;
  if (query(h, &status, &mode, sizeof mode, kFileModeInformation) < 0) return false;
  return (mode & kSynchronousIo) == 0;
}

// One read or write with an OVERLAPPED of its own, waited for to its end (reads return at
// once: the comm timeouts say so; writes take as long as the line's speed needs).
bool Transfer(HANDLE h, HANDLE event, bool write, char* buf, DWORD len, DWORD& done) {
  OVERLAPPED ov{};
  ov.hEvent = event;
  done = 0;
  const BOOL ok = write ? WriteFile(h, buf, len, &done, &ov) : ReadFile(h, buf, len, &done, &ov);
  if (ok) return true;
  if (GetLastError() != ERROR_IO_PENDING) return false;
  return GetOverlappedResult(h, &ov, &done, TRUE) != FALSE;
}

// Closing puts the port's settings back but keeps DTR up, so the door never hangs up the
// call itself.
class CommIo final : public SerialIo {
 public:
  CommIo(HANDLE h, const DCB& saved, const COMMTIMEOUTS& savedTimeouts, bool overlapped)
      : h_(h), saved_(saved), savedTimeouts_(savedTimeouts), overlapped_(overlapped) {
    DWORD status = 0;
    modemLines_ = GetCommModemStatus(h_, &status) != FALSE;
    readEvent_ = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    writeEvent_ = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    if (overlapped_) {
      commEvent_ = CreateEventW(nullptr, TRUE, FALSE, nullptr);
      SetCommMask(h_, EV_RXCHAR | EV_RLSD);
      Arm();
    }
  }
  ~CommIo() override {
    if (waitPending_) {
      SetCommMask(h_, 0);  // ends the pending wait
      DWORD ignored = 0;
      GetOverlappedResult(h_, &waitOv_, &ignored, TRUE);
    }
    DCB back = saved_;
    back.fDtrControl = DTR_CONTROL_ENABLE;  // closing must not drop DTR
    SetCommState(h_, &back);
    SetCommTimeouts(h_, &savedTimeouts_);
    CloseHandle(h_);
    for (HANDLE e : {readEvent_, writeEvent_, commEvent_})
      if (e) CloseHandle(e);
  }

  IoResult Read(char* buf, size_t len) override {
    if (waitPending_ && HasOverlappedIoCompleted(&waitOv_)) {
      DWORD ignored = 0;
      GetOverlappedResult(h_, &waitOv_, &ignored, FALSE);
      waitPending_ = false;
    }
    DWORD n = 0;
    const bool ok = overlapped_ ? Transfer(h_, readEvent_, false, buf, static_cast<DWORD>(len), n)
                                : ReadFile(h_, buf, static_cast<DWORD>(len), &n, nullptr) != FALSE;
    if (!ok) return {IoStatus::Gone};
    Arm();
    return n > 0 ? IoResult{IoStatus::Done, n} : IoResult{IoStatus::Again};
  }
  IoResult Write(const char* data, size_t len) override {
    DWORD n = 0;
    const bool ok = overlapped_ ? Transfer(h_, writeEvent_, true, const_cast<char*>(data), static_cast<DWORD>(len), n)
                                : WriteFile(h_, data, static_cast<DWORD>(len), &n, nullptr) != FALSE;
    if (!ok || n == 0) return {IoStatus::Gone};
    return {IoStatus::Done, n};
  }
  IoStatus WaitWritable(int) override { return IoStatus::Done; }  // a write waits for its end itself
  bool PeerGone() override { return false; }                      // the carrier says it
  WaitHandle InputHandle() const override { return commEvent_ ? commEvent_ : kNoWaitHandle; }

  void SetSpeed(int32_t standardBps) override {
    DCB dcb{};
    dcb.DCBlength = sizeof dcb;
    if (!GetCommState(h_, &dcb)) return;
    dcb.BaudRate = static_cast<DWORD>(standardBps);
    SetCommState(h_, &dcb);
  }
  bool Carrier() override {
    if (!modemLines_) return true;  // no modem status (a pty behind Wine): its hang-up is the loss
    DWORD status = 0;
    if (!GetCommModemStatus(h_, &status)) return false;
    return (status & MS_RLSD_ON) != 0;
  }
  void Drain() override { FlushFileBuffers(h_); }

 private:
  // Waits for the next character or carrier change in the background; the event is set at
  // once when input is already waiting, so none is slept through.
  void Arm() {
    if (!commEvent_ || waitPending_) return;
    ResetEvent(commEvent_);
    waitOv_ = OVERLAPPED{};
    waitOv_.hEvent = commEvent_;
    if (WaitCommEvent(h_, &mask_, &waitOv_)) {
      SetEvent(commEvent_);
    } else if (GetLastError() == ERROR_IO_PENDING) {
      waitPending_ = true;
    } else {
      // A port that cannot wait (Wine's COM port on a pty): a key then waits for the key wait's
      // next wake, at least once a second, rather than the door spinning on a set event.
      CloseHandle(commEvent_);
      commEvent_ = nullptr;
      return;
    }
    DWORD errors = 0;
    COMSTAT stat{};
    if (ClearCommError(h_, &errors, &stat) && stat.cbInQue > 0) SetEvent(commEvent_);
  }

  HANDLE h_;
  DCB saved_;
  COMMTIMEOUTS savedTimeouts_;
  bool overlapped_;
  bool modemLines_ = false;
  HANDLE readEvent_ = nullptr, writeEvent_ = nullptr;
  HANDLE commEvent_ = nullptr;  // what the key wait waits on (none: a synchronous handle, or no wait)
  OVERLAPPED waitOv_{};
  DWORD mask_ = 0;
  bool waitPending_ = false;
};

// 8N1, no flow control, DTR and RTS up; reads return what is there at once.
std::unique_ptr<SerialIo> SetUp(HANDLE h, bool purge, bool overlapped) {
  DCB saved{};
  saved.DCBlength = sizeof saved;
  COMMTIMEOUTS savedTimeouts{};
  if (!GetCommState(h, &saved) || !GetCommTimeouts(h, &savedTimeouts)) return nullptr;
  DCB dcb = saved;
  dcb.fBinary = TRUE;
  dcb.fParity = FALSE;
  dcb.ByteSize = 8;
  dcb.Parity = NOPARITY;
  dcb.StopBits = ONESTOPBIT;
  dcb.fOutxCtsFlow = FALSE;
  dcb.fOutxDsrFlow = FALSE;
  dcb.fDsrSensitivity = FALSE;
  dcb.fOutX = FALSE;
  dcb.fInX = FALSE;
  dcb.fErrorChar = FALSE;
  dcb.fNull = FALSE;
  dcb.fAbortOnError = FALSE;
  dcb.fDtrControl = DTR_CONTROL_ENABLE;
  dcb.fRtsControl = RTS_CONTROL_ENABLE;
  if (!SetCommState(h, &dcb)) return nullptr;
  COMMTIMEOUTS t{};
  t.ReadIntervalTimeout = MAXDWORD;  // with both totals 0: return at once with what is there
  if (!SetCommTimeouts(h, &t)) return nullptr;
  EscapeCommFunction(h, SETDTR);
  EscapeCommFunction(h, SETRTS);
  if (purge) PurgeComm(h, PURGE_RXCLEAR | PURGE_TXCLEAR);
  return std::make_unique<CommIo>(h, saved, savedTimeouts, overlapped);
}

}  // namespace

std::string SerialPortPath(bool, int comPort) {
  if (comPort < 1) return {};
  return "\\\\.\\COM" + std::to_string(comPort);
}

bool IsTerminalHandle(int handle) { return handle >= 0 && GetFileType(AsHandle(handle)) == FILE_TYPE_CHAR; }

std::unique_ptr<SerialIo> OpenSerialPort(const std::string& path) {
  const int size = MultiByteToWideChar(CP_ACP, 0, path.c_str(), -1, nullptr, 0);
  if (size <= 0) return nullptr;
  std::wstring wide(static_cast<size_t>(size), L'\0');
  MultiByteToWideChar(CP_ACP, 0, path.c_str(), -1, wide.data(), size);
  HANDLE h = CreateFileW(wide.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, FILE_FLAG_OVERLAPPED,
                         nullptr);
  if (h == INVALID_HANDLE_VALUE) return nullptr;
  auto io = SetUp(h, true, true);
  if (!io) CloseHandle(h);
  return io;
}

std::unique_ptr<SerialIo> TakeSerialHandle(int handle) {
  // The board's: what is under way stays.
  if (handle < 0) return nullptr;
  return SetUp(AsHandle(handle), false, OpenedForOverlappedIo(AsHandle(handle)));
}

}  // namespace lnr
