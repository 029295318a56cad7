// Replays the fuzz targets without a fuzzer: every seed of tests/fuzz/corpus/ and every kept
// crasher of tests/fuzz/regressions/ goes through every target, so a reader that breaks on
// an input once found breaks `make test`.  (A target signals a broken property by aborting.)
#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

namespace {

struct FuzzTarget {
  std::string_view Name;
  int (*Run)(const uint8_t*, size_t);
};

#include "fuzz_targets.inc"

void PrintTo(const FuzzTarget& target, std::ostream* os) { *os << target.Name; }

namespace fs = std::filesystem;

const fs::path kFuzzDir = fs::path(LNR_SOURCE_DIR) / "tests" / "fuzz";

std::vector<fs::path> FilesUnder(const fs::path& dir) {
  std::vector<fs::path> files;
  if (!fs::exists(dir)) return files;
  for (const auto& e : fs::recursive_directory_iterator(dir))
    if (e.is_regular_file()) files.push_back(e.path());
  std::sort(files.begin(), files.end());
  return files;
}

std::string ReadAll(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

class Replay : public ::testing::TestWithParam<FuzzTarget> {};

TEST_P(Replay, EverySeedAndRegressionInputRuns) {
  const FuzzTarget& target = GetParam();
  EXPECT_FALSE(FilesUnder(kFuzzDir / "corpus" / std::string(target.Name)).empty())
      << "no seed corpus for " << target.Name;
  std::vector<fs::path> inputs = FilesUnder(kFuzzDir / "corpus");
  const std::vector<fs::path> kept = FilesUnder(kFuzzDir / "regressions");
  inputs.insert(inputs.end(), kept.begin(), kept.end());
  for (const fs::path& p : inputs) {
    SCOPED_TRACE(p.string());
    const std::string bytes = ReadAll(p);
    EXPECT_EQ(target.Run(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()), 0);
  }
  // The empty input and single bytes, which a corpus rarely holds.
  EXPECT_EQ(target.Run(nullptr, 0), 0);
  for (int b = 0; b < 256; ++b) {
    const auto byte = static_cast<uint8_t>(b);
    EXPECT_EQ(target.Run(&byte, 1), 0);
  }
}

std::string TargetName(const ::testing::TestParamInfo<FuzzTarget>& target) { return std::string(target.param.Name); }

INSTANTIATE_TEST_SUITE_P(Targets, Replay, ::testing::ValuesIn(kFuzzTargets), TargetName);

}  // namespace
