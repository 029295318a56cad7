#include <filesystem>

#include "players/bulletins.h"
#include "players/winners.h"
#include "screen_fixture.h"

namespace lnr {
namespace {

using test::PlayersScreen;

class FileErrors : public PlayersScreen {};

TEST_F(FileErrors, UnreadablePlayerFileEndsTheRunNamingFileAndError) {
  std::filesystem::create_directory(kPlayerFile);
  bool saved = false;
  Hooks().SavePlayer = [&] { saved = true; };
  ::testing::internal::CaptureStderr();
  EXPECT_EQ(Run([] { LoadStandingsTable(); }), 1);
  std::string message = ::testing::internal::GetCapturedStderr();
  EXPECT_TRUE(saved);  // the exit sequence ran first
  EXPECT_NE(message.find("reading PLAYER.DAT: Is a directory"), std::string::npos) << message;
}

TEST_F(FileErrors, BulletinThatCannotBeWrittenEndsTheRun) {
  Config().BulletinsOn = true;
  Config().AnsiBulletin = "no/such/dir/LNROLL.ANS";
  ::testing::internal::CaptureStderr();
  EXPECT_EQ(Run(WriteBulletins), 1);
  std::string message = ::testing::internal::GetCapturedStderr();
  EXPECT_NE(message.find("writing no/such/dir/LNROLL.ANS: No such file or directory"), std::string::npos) << message;
}

}  // namespace
}  // namespace lnr
