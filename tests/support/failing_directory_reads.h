// While one of these lives, every directory listing of the code under test fails after
// `after` entries with EOVERFLOW, as a 32-bit program's readdir() did on a file system with
// 64-bit entries.  The tests' own listings (std::filesystem) are not touched.
#pragma once

#include "door/platform/directory.h"

namespace lnr::test {

class FailingDirectoryReads {
 public:
  explicit FailingDirectoryReads(int after = 0) { SetDirectoryReadsFailAfterForTests(after); }
  ~FailingDirectoryReads() { SetDirectoryReadsFailAfterForTests(-1); }
  FailingDirectoryReads(const FailingDirectoryReads&) = delete;
  FailingDirectoryReads& operator=(const FailingDirectoryReads&) = delete;
};

}  // namespace lnr::test
