// A fresh directory for a test's files; the test runs inside it and it is removed after.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

namespace lnr::test {

// Creates a uniquely named directory under the system's temporary path, makes it the current one
// for the object's lifetime, then goes back and deletes it with everything inside.
class ScratchDir {
 public:
  ScratchDir() {
    std::string tmpl = (std::filesystem::temp_directory_path() / "lnr_door_XXXXXX").string();
    // mkdtemp replaces the X's in `tmpl` itself, so `tmpl` then holds the real name.
    char* made = mkdtemp(tmpl.data());
    EXPECT_NE(made, nullptr);
    path_ = tmpl;
    old_ = std::filesystem::current_path();
    std::filesystem::current_path(path_);
  }
  ~ScratchDir() {
    std::error_code ec;
    // Leaves the directory before removing it. The error codes keep a failure from throwing out of
    // the destructor.
    std::filesystem::current_path(old_, ec);
    std::filesystem::remove_all(path_, ec);
  }
  void Write(const std::string& name, const std::string& bytes) const {
    std::filesystem::path p = std::filesystem::path(path_) / name;
    std::filesystem::create_directories(p.parent_path());
    std::ofstream(p, std::ios::binary) << bytes;
  }
  const std::string& Path() const { return path_; }

 private:
  std::string path_;
  std::filesystem::path old_;
};

}  // namespace lnr::test
