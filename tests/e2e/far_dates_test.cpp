// A game directory whose files are dated after January 2038 (a board whose clock ran ahead, or
// files copied from one): the door reads and grows the player file as on any other day.  A
// 32-bit build with 32-bit time_t fails here, as stat() cannot give such a date.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <ctime>
#include <filesystem>
#include <string>

#include "players/player_file.h"
#include "socket_caller_node.h"

namespace lnr::e2e {
namespace {

// Today's month and day in 2040, so that the door sees no new month begin.
time_t TodayIn2040() {
  time_t now = time(nullptr);
  struct tm tm {};
  localtime_r(&now, &tm);
  tm.tm_year = 2040 - 1900;
  tm.tm_isdst = -1;
  return mktime(&tm);
}

bool DateEverything(const std::string& dir, time_t when) {
  const struct timespec times[2] = {{when, 0}, {when, 0}};
  for (const auto& e : std::filesystem::directory_iterator(dir))
    if (utimensat(AT_FDCWD, e.path().c_str(), times, 0) != 0) return false;
  return utimensat(AT_FDCWD, dir.c_str(), times, 0) == 0;
}

PlayerRecord Bowler(const std::string& name, int pins) {
  PlayerRecord r = MakePlayerRecord(name, "", 2);
  r.TotalPins = static_cast<int16_t>(pins);
  r.HighGame = static_cast<int16_t>(pins);
  r.Average = static_cast<int16_t>(pins);
  r.Games = 1;
  r.LastPlayed = "01-05-2040";
  return r;
}

TEST(FarDates, AGameDirectoryDated2040TakesANewCaller) {
  static_assert(sizeof(time_t) == 8 && sizeof(off_t) == 8, "32-bit time_t or off_t");
  const time_t when = TodayIn2040();
  ASSERT_GT(when, time_t{0x7fffffff});
  SocketCallerNode n;
  n.WriteFile("LNROLL.CTL",
              "SYSOPFIRST Demo\r\nBBSNAME Lanes\r\nBBSTYPE DOORSYS\r\nCHARSET CP437\r\nGAMES 2\r\nLOGFILE " +
                  n.door().Dir() + "/NODE.LOG\r\n");
  SetPauses(n.door(), 0, 0, 0);
  n.WriteFile("DOOR.SYS", DoorSys("Ed Wood"));
  n.WriteFile(kPlayerFile, EncodePlayerRecord(Bowler("Al Bundy", 187)));
  n.WriteFile("LNROLL.MSG", "`%Al: `2first\r\n");
  ASSERT_TRUE(DateEverything(n.door().Dir(), when));

  ASSERT_TRUE(n.Start()) << n.door().ScreenText() << n.door().ReadFile("NODE.LOG").value_or("");
  ASSERT_TRUE(n.WaitForText("Make Selection")) << n.door().ScreenText();
  for (int i = 0; i < 50 && !n.WaitForText("Are you Sure", 200); ++i) n.Type("q");
  n.Type("y");
  ASSERT_GE(n.TimeToExit(), 0) << n.door().ScreenText();
  const std::string log = n.door().ReadFile("NODE.LOG").value_or("");
  EXPECT_EQ(n.ExitCode(), 0) << log;
  EXPECT_EQ(log.find("error"), std::string::npos) << log;

  auto records = n.PlayerFile();
  ASSERT_TRUE(records.has_value());
  ASSERT_EQ(records->size(), 2u) << log;
  EXPECT_EQ((*records)[0].Name, "Al Bundy");
  EXPECT_EQ((*records)[0].TotalPins, 187) << "last month's file was taken for another month's";
  EXPECT_EQ((*records)[1].Name, "Ed Wood");
  EXPECT_EQ(n.door().ReadFile("LNROLL.MSG").value_or(""), "`%Al: `2first\r\n");
}

}  // namespace
}  // namespace lnr::e2e
