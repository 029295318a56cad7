// A socket handed to the door as a board hands it on Windows: made inheritable, the door
// started with handle inheritance, the handle's number on its command line.  The test runs
// its own program again as the door (the child reads the number from LNR_TEST_SOCKET).  Under
// Wine this is where the door must adopt the socket; on Windows it is taken as it is.  POSIX
// descriptors pass through exec without any of this (the end-to-end tests do that), so the
// test is Windows' alone.
#ifdef _WIN32
#include <gtest/gtest.h>
#include <winsock2.h>
// winsock2.h first: windows.h alone brings the old winsock.h in
#include <windows.h>

#include <cstdlib>
#include <string>

#include "door/platform/key_wait.h"
#include "door/platform/socket.h"
#include "platform/test_handles.h"

namespace lnr {
namespace {

// The door's side, in the child: its exit code is what the parent checks.
TEST(InheritedSocket, DoorSide) {
  const char* handle = std::getenv("LNR_TEST_SOCKET");
  if (!handle) GTEST_SKIP() << "run by InheritedSocket.IsTheCallersLine";
  const int h = std::atoi(handle);
  ASSERT_TRUE(IsSocket(h));
  auto io = SocketIo(h);
  IoResult w = io->Write("hi", 2);
  ASSERT_EQ(w.status, IoStatus::Done);
  ASSERT_EQ(w.bytes, 2u);
  WaitEntry e{.handle = io->InputHandle()};
  ASSERT_EQ(KeyWait(&e, 1, 5000), 1);
  char buf[16];
  IoResult r = io->Read(buf, sizeof buf);
  ASSERT_EQ(r.status, IoStatus::Done);
  EXPECT_EQ(std::string(buf, r.bytes), "S");
  // The caller hangs up: seen within a second.
  ASSERT_EQ(KeyWait(&e, 1, 1000), 1);
  EXPECT_EQ(io->Read(buf, sizeof buf).status, IoStatus::Gone);
}

TEST(InheritedSocket, IsTheCallersLine) {
  if (std::getenv("LNR_TEST_SOCKET")) GTEST_SKIP() << "the child";
  LoopbackPair pair;
  ASSERT_TRUE(MakeLoopbackPair(pair));
  const auto door = reinterpret_cast<HANDLE>(static_cast<intptr_t>(pair.door));
  const auto caller = static_cast<SOCKET>(pair.caller);
  ASSERT_TRUE(SetHandleInformation(door, HANDLE_FLAG_INHERIT, HANDLE_FLAG_INHERIT));
  ASSERT_TRUE(SetHandleInformation(reinterpret_cast<HANDLE>(caller), HANDLE_FLAG_INHERIT, 0));
  wchar_t self[MAX_PATH];
  ASSERT_GT(GetModuleFileNameW(nullptr, self, MAX_PATH), 0u);
  std::wstring command = L"\"" + std::wstring(self) + L"\" --gtest_filter=InheritedSocket.DoorSide";
  ASSERT_TRUE(SetEnvironmentVariableW(L"LNR_TEST_SOCKET", std::to_wstring(pair.door).c_str()));
  STARTUPINFOW si{};
  si.cb = sizeof si;
  PROCESS_INFORMATION pi{};
  const BOOL started = CreateProcessW(nullptr, command.data(), nullptr, nullptr, TRUE, 0, nullptr, nullptr, &si, &pi);
  SetEnvironmentVariableW(L"LNR_TEST_SOCKET", nullptr);
  ASSERT_TRUE(started);
  closesocket(static_cast<SOCKET>(pair.door));  // the door has its own copy now

  char buf[8];
  DWORD ms = 5000;
  setsockopt(caller, SOL_SOCKET, SO_RCVTIMEO, reinterpret_cast<const char*>(&ms), sizeof ms);
  const int n = recv(caller, buf, sizeof buf, 0);
  EXPECT_EQ(std::string(buf, n > 0 ? static_cast<size_t>(n) : 0), "hi");
  EXPECT_EQ(send(caller, "S", 1, 0), 1);
  Sleep(200);
  closesocket(caller);
  ASSERT_EQ(WaitForSingleObject(pi.hProcess, 10000), WAIT_OBJECT_0);
  DWORD code = 1;
  GetExitCodeProcess(pi.hProcess, &code);
  EXPECT_EQ(code, 0u) << "the door's side failed (its output above)";
  CloseHandle(pi.hThread);
  CloseHandle(pi.hProcess);
}

}  // namespace
}  // namespace lnr
#endif
