// While one of these lives, every directory listing of the code under test fails after
// `after` entries with EOVERFLOW, as a 32-bit program's readdir() did on a file system with
// 64-bit entries.  The tests' own listings (std::filesystem) are not touched.
#pragma once

#include <cerrno>

#include "door/local/directory.h"

namespace lnr::test {

class FailingDirectoryReads {
 public:
  explicit FailingDirectoryReads(int after = 0) {
    Left() = after;
    SetReadDirectoryForTests([](DIR* d) -> dirent* {
      if (Left() > 0) {
        --Left();
        return ::readdir(d);
      }
      errno = EOVERFLOW;
      return nullptr;
    });
  }
  ~FailingDirectoryReads() { SetReadDirectoryForTests(nullptr); }
  FailingDirectoryReads(const FailingDirectoryReads&) = delete;
  FailingDirectoryReads& operator=(const FailingDirectoryReads&) = delete;

 private:
  static int& Left() {
    static int left = 0;
    return left;
  }
};

}  // namespace lnr::test
