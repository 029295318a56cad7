/*
 * Checks that a directory listing yields the names present, and that a read failing partway can be
 * told from the end: Next returns false for both, so the error value has to carry the difference.
 */
#include "door/platform/directory.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <string>
#include <vector>

#include "platform/platform_scratch.h"

namespace lnr {
namespace {

std::vector<std::string> Names(const std::string& dir, int& error) {
  std::vector<std::string> names;
  DirectoryListing listing(dir);
  std::string name;
  while (listing.Next(name, error))
    if (name != "." && name != "..") names.push_back(name);
  // Directories promise no order. Sorting by byte puts '.' before capitals and capitals before
  // small letters.
  std::sort(names.begin(), names.end());
  return names;
}

TEST(PlatformDirectory, ListsEveryNameAndTellsAFailureFromTheEnd) {
  test::PlatformScratch dir;
  test::Put("PLAYER.DAT", "");
  test::Put("door.sys", "");
  test::Put(".hidden", "");
  int error = 0;
  EXPECT_EQ(Names(".", error), (std::vector<std::string>{".hidden", "PLAYER.DAT", "door.sys"}));
  EXPECT_EQ(error, 0);

  DirectoryListing missing("NOWHERE");
  EXPECT_FALSE(missing.Opened());
  EXPECT_EQ(missing.OpenError(), ENOENT);
  std::string name;
  EXPECT_FALSE(missing.Next(name, error));

  SetDirectoryReadsFailAfterForTests(1);
  // Cleared first, so EOVERFLOW below can come only from this listing.
  error = 0;
  Names(".", error);
  SetDirectoryReadsFailAfterForTests(-1);
  EXPECT_EQ(error, EOVERFLOW);
}

}  // namespace
}  // namespace lnr
