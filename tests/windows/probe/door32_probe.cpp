// lnr_door32_probe.exe: a stand-in door for the Windows board's own test.  It reads the
// DOOR32.SYS the board wrote (in the /P directory), tells the caller over the handle of line 2
// what it found, reads one key and ends with that digit as its exit code (99 on a hang-up).
// It uses the handle as a file handle (ReadFile/WriteFile): that works for an inherited
// socket under Wine and on Windows alike, which is all the board's test needs to show.
#include <windows.h>

#include <cstdlib>
#include <fstream>
#include <string>

int main(int argc, char** argv) {
  std::string dir, handleSwitch;
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    if (a.rfind("/P", 0) == 0) dir = a.substr(2);
    if (a.rfind("/S", 0) == 0) handleSwitch = a.substr(2);
  }
  std::ifstream in(dir + "DOOR32.SYS");
  std::string type, handle, line;
  std::getline(in, type);
  std::getline(in, handle);
  for (std::string* s : {&type, &handle})
    if (!s->empty() && s->back() == '\r') s->pop_back();
  for (int i = 0; i < 9 && std::getline(in, line); ++i) {
  }  // line 11 is the node
  if (!line.empty() && line.back() == '\r') line.pop_back();
  HANDLE h = reinterpret_cast<HANDLE>(static_cast<uintptr_t>(std::strtoull(handle.c_str(), nullptr, 10)));
  char cwd[MAX_PATH] = "";
  GetCurrentDirectoryA(sizeof cwd, cwd);
  const std::string said = "probe: comm type " + type + ", handle " + handle + ", node " + line + ", switch " +
                           (handleSwitch.empty() ? "none" : handleSwitch) + ", in " + cwd + "\r\n";
  DWORD n = 0;
  if (!WriteFile(h, said.data(), static_cast<DWORD>(said.size()), &n, nullptr)) return 98;
  char key = 0;
  if (!ReadFile(h, &key, 1, &n, nullptr) || n == 0) return 99;
  return key >= '0' && key <= '9' ? key - '0' : 97;
}
