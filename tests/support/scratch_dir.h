// A fresh directory for a test's files, made as mkdtemp makes one and removed after.  By default the test
// runs inside it (the game and the utility keep their files in the working directory); a
// harness that starts programs elsewhere keeps its own current directory.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "support/temp_dir.h"

namespace lnr::test {

class ScratchDir {
 public:
  enum Where { kEnter, kStayOutside };

  explicit ScratchDir(Where where = kEnter, const std::string& prefix = "lnr_test") {
    path_ = MakeTempDir(prefix);
    if (path_.empty()) {
      ADD_FAILURE() << "no scratch directory " << prefix << "_XXXXXX in " << std::filesystem::temp_directory_path();
      return;
    }
    if (where == kEnter) {
      old_ = std::filesystem::current_path();
      std::filesystem::current_path(path_);
    }
  }
  ~ScratchDir() {
    std::error_code ec;
    if (!old_.empty()) std::filesystem::current_path(old_, ec);
    if (!path_.empty()) std::filesystem::remove_all(path_, ec);
  }
  ScratchDir(const ScratchDir&) = delete;
  ScratchDir& operator=(const ScratchDir&) = delete;

  const std::string& Path() const { return path_; }
  // A file in the directory, its folders made as needed.
  void Write(const std::string& name, const std::string& bytes) const {
    std::filesystem::path p = std::filesystem::path(path_) / name;
    std::filesystem::create_directories(p.parent_path());
    std::ofstream(p, std::ios::binary | std::ios::trunc) << bytes;
  }

 private:
  std::string path_;
  std::filesystem::path old_;
};

// Files by name from the current directory.
inline void WriteBytes(const std::string& name, const std::string& bytes) {
  std::ofstream(name, std::ios::binary | std::ios::trunc) << bytes;
}

inline std::string ReadBytes(const std::string& name) {
  std::ifstream in(name, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

inline bool Exists(const std::string& name) { return std::filesystem::exists(name); }

}  // namespace lnr::test
