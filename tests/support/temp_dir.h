// A new directory under the system's temporary directory, named prefix_XXXXXX with six random
// letters and digits and open to its owner only, as mkdtemp makes it; on every system the
// tests run on (mkdtemp is POSIX).  Empty when none could be made.
#pragma once

#include <filesystem>
#include <random>
#include <string>
#include <system_error>

namespace lnr::test {

inline std::string MakeTempDir(const std::string& prefix) {
  static constexpr char kLetters[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
  std::random_device seed;
  std::mt19937 random(seed());
  std::uniform_int_distribution<size_t> pick(0, sizeof kLetters - 2);
  std::error_code ec;
  const std::filesystem::path base = std::filesystem::temp_directory_path(ec);
  if (ec) return {};
  for (int attempt = 0; attempt < 100; ++attempt) {
    std::string name = prefix + "_";
    for (int i = 0; i < 6; ++i) name += kLetters[pick(random)];
    const std::filesystem::path dir = base / name;
    if (!std::filesystem::create_directory(dir, ec)) {
      if (ec) return {};
      continue;  // taken: another name
    }
    std::filesystem::permissions(dir, std::filesystem::perms::owner_all, std::filesystem::perm_options::replace, ec);
    return dir.string();
  }
  return {};
}

}  // namespace lnr::test
