// A fresh directory for a platform test, entered while the test runs and removed after; made
// with std::filesystem only, so the test runs on Windows as on POSIX.
#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <string>

namespace lnr::test {

class PlatformScratch {
 public:
  PlatformScratch() {
    std::random_device seed;
    // The clock is mixed in because random_device may be deterministic on some platforms, which
    // would give two runs the same names.
    std::mt19937_64 pick(seed() ^ static_cast<uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count()));
    for (int i = 0; i < 100 && path_.empty(); ++i) {
      auto p = std::filesystem::temp_directory_path() / ("lnr_platform_" + std::to_string(pick() % 1000000000));
      std::error_code ec;
      // True only when this call made the directory, so a name already taken leaves path_ empty
      // and the loop draws another, up to 100 times.
      if (std::filesystem::create_directory(p, ec)) path_ = p;
    }
    if (path_.empty()) {
      ADD_FAILURE() << "no scratch directory";
      return;
    }
    old_ = std::filesystem::current_path();
    std::filesystem::current_path(path_);
  }
  ~PlatformScratch() {
    std::error_code ec;
    // Windows will not delete a process's current directory, so the old one is restored first; the
    // error_code forms keep the destructor from throwing.
    if (!old_.empty()) std::filesystem::current_path(old_, ec);
    if (!path_.empty()) std::filesystem::remove_all(path_, ec);
  }
  PlatformScratch(const PlatformScratch&) = delete;
  PlatformScratch& operator=(const PlatformScratch&) = delete;

  const std::filesystem::path& Path() const { return path_; }

 private:
  std::filesystem::path path_, old_;
};

inline void Put(const std::string& name, const std::string& bytes) {
  // The temporary stream closes as the statement ends, so a Got() right after it sees all the
  // bytes.
  std::ofstream(name, std::ios::binary | std::ios::trunc) << bytes;
}

inline std::string Got(const std::string& name) {
  std::ifstream in(name, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

}  // namespace lnr::test
