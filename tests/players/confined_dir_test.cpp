// Game directories that take no new file, as sysops set them up: files the door's user may
// write in a directory it may not, a sticky directory whose files belong to another user, a
// disk with less room than the file.  Saves, banter posts and bulletins still land (written
// in place), and what cannot land is said, never silently lost.
#include <grp.h>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <filesystem>
#include <functional>

#include "door/door_config.h"
#include "door/door_state.h"
#include "door/local/console.h"
#include "door/supervision.h"
#include "door/sysop_log.h"
#include "players/banter.h"
#include "players/bulletins.h"
#include "players/player_file.h"
#include "support/scratch_dir.h"

namespace lnr {
namespace {

using test::ReadBytes;
using test::ScratchDir;
using test::WriteBytes;

constexpr uid_t kOtherUser = 65534;  // nobody

enum class Confinement { DirectoryNotWritable, StickyDirectoryOfAnotherUser, LessRoomThanTheFile };

const char* NameOf(Confinement c) {
  switch (c) {
    case Confinement::DirectoryNotWritable: return "directory not writable, files writable";
    case Confinement::StickyDirectoryOfAnotherUser: return "sticky directory, files of another user";
    case Confinement::LessRoomThanTheFile: return "less room than the file";
  }
  return "";
}

// Runs body in a child process confined to the current directory as named; gives body's exit
// code, or -1 when this machine cannot arrange it (the caller skips).  As root the child runs
// as another user; otherwise only the directory's own mode can confine it.
int RunConfined(Confinement how, rlim_t room, const std::function<int()>& body) {
  const bool root = ::geteuid() == 0;
  const std::string here = std::filesystem::current_path().string();
  if (how == Confinement::StickyDirectoryOfAnotherUser && !root) return -1;
  if (how == Confinement::DirectoryNotWritable) {
    if (root) {
      for (const auto& e : std::filesystem::directory_iterator(here))
        if (::chown(e.path().c_str(), kOtherUser, kOtherUser) != 0) return -1;
      ::chmod(here.c_str(), 0755);
    } else {
      ::chmod(here.c_str(), 0555);
    }
  }
  if (how == Confinement::StickyDirectoryOfAnotherUser) {
    ::chmod(here.c_str(), 01777);
    for (const auto& e : std::filesystem::directory_iterator(here)) ::chmod(e.path().c_str(), 0666);
  }
  pid_t pid = fork();
  if (pid == 0) {
    if (how == Confinement::LessRoomThanTheFile) {
      signal(SIGXFSZ, SIG_IGN);
      struct rlimit rl {
        room, room
      };
      setrlimit(RLIMIT_FSIZE, &rl);
    } else if (root) {
      if (::setgroups(0, nullptr) != 0 || ::setgid(kOtherUser) != 0 || ::setuid(kOtherUser) != 0) _exit(99);
    }
    _exit(body());
  }
  int status = 0;
  waitpid(pid, &status, 0);
  ::chmod(here.c_str(), 0700);
  return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

const Confinement kConfinements[] = {Confinement::DirectoryNotWritable, Confinement::StickyDirectoryOfAnotherUser,
                                     Confinement::LessRoomThanTheFile};

PlayerRecord Bowler(const char* name, int pins) {
  PlayerRecord r = MakePlayerRecord(name, "", 3);
  r.TotalPins = static_cast<int16_t>(pins);
  r.HighGame = static_cast<int16_t>(pins);
  r.Games = 1;
  r.Average = static_cast<int16_t>(pins);
  return r;
}

// Only the data file (and its lock) are there: no temporary file was left behind.
void OnlyTheFilesOf(const std::string& name, const char* confinement) {
  for (const auto& e : std::filesystem::directory_iterator(".")) {
    const std::string f = e.path().filename().string();
    EXPECT_TRUE(f == name || f.ends_with(".LCK")) << f << " left, " << confinement;
  }
}

size_t Count(const std::string& text, const std::string& what) {
  size_t n = 0;
  for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
  return n;
}

TEST(ConfinedDirectory, AGameIsSavedInPlace) {
  for (Confinement how : kConfinements) {
    ScratchDir logDir;  // the log lives elsewhere, where it can be written
    ::chmod(logDir.Path().c_str(), 0777);
    const std::string logPath = logDir.Path() + "/NODE.LOG";
    ScratchDir dir;
    const std::string ann = EncodePlayerRecord(Bowler("Ann Example", 100));
    const std::string bob = EncodePlayerRecord(Bowler("Bob Other", 50));
    WriteBytes(kPlayerFile, ann + bob);
    // Room for the first record, not for a whole new file (nor for the log: only the other
    // confinements keep one).
    int code = RunConfined(how, 150, [&] {
      if (how != Confinement::LessRoomThanTheFile) {
        Config().logFileName = logPath;
        SetSyslogEnabled(false);
        StartSysopLog();
      }
      PlayerIndex() = 0;
      LoadPlayer();
      if (CurrentPlayer().Name != "Ann Example") return 3;
      for (int score : {120, 80}) {
        AddToCounter(CurrentPlayer().Games, 1);
        RecordGameResult(score);
      }
      return 0;
    });
    if (code == -1) continue;  // not to be arranged here
    EXPECT_EQ(code, 0) << NameOf(how);
    const std::string now = ReadBytes(kPlayerFile);
    ASSERT_EQ(now.size(), 2 * kPlayerRecordSize) << NameOf(how);
    PlayerRecord saved = DecodePlayerRecord(now.substr(0, kPlayerRecordSize));
    EXPECT_EQ(saved.TotalPins, 300) << NameOf(how);
    EXPECT_EQ(saved.Games, 3) << NameOf(how);
    EXPECT_EQ(saved.Average, 100) << NameOf(how);
    EXPECT_EQ(saved.HighGame, 120) << NameOf(how);
    EXPECT_EQ(now.substr(kPlayerRecordSize), bob) << NameOf(how);
    OnlyTheFilesOf(kPlayerFile, NameOf(how));
    if (how != Confinement::LessRoomThanTheFile) {
      EXPECT_EQ(Count(ReadBytes(logPath), "PLAYER.DAT cannot be replaced"), 1u)
          << NameOf(how) << ": " << ReadBytes(logPath);
    }
  }
}

TEST(ConfinedDirectory, BanterPostsAndBulletinsAreRewrittenInPlace) {
  for (Confinement how : kConfinements) {
    ScratchDir dir;
    WriteBytes("LNROLL.MSG", "`%Al: `2first\r\n`%Bo: `3second\r\n");
    WriteBytes("LNROLL.ANS", std::string(3000, 'x'));  // last month's, longer than a new one
    WriteBytes(kPlayerFile, EncodePlayerRecord(Bowler("Ann Example", 100)));
    int code = RunConfined(how, 4000, [] {
      PostBanterLine("`%Cy: `4third");
      Config().BulletinsOn = true;
      Config().AnsiBulletin = "LNROLL.ANS";
      WriteBulletins();
      return 0;
    });
    if (code == -1) continue;
    EXPECT_EQ(code, 0) << "the door ended, " << NameOf(how);
    EXPECT_EQ(ReadBytes("LNROLL.MSG"), "`%Al: `2first\r\n`%Bo: `3second\r\n`%Cy: `4third\r\n") << NameOf(how);
    StandingsTable table;
    int count = 0;
    ASSERT_TRUE(ReadStandingsTable(table, count).Ok());
    EXPECT_EQ(ReadBytes("LNROLL.ANS"), AnsiBulletinText(table, false)) << NameOf(how);
  }
  ResetDoorState();
}

// A save that cannot land at all (a player file nobody may write, in a directory that takes
// no new file) is logged and shown on the sysop's screen; a banter post that cannot land does
// not end the door.
TEST(ConfinedDirectory, WhatCannotBeWrittenIsSaidAndTheDoorGoesOn) {
  ScratchDir logDir;  // the log lives elsewhere, where it can be written
  ::chmod(logDir.Path().c_str(), 0777);
  const std::string logPath = logDir.Path() + "/NODE.LOG";
  ScratchDir dir;
  WriteBytes(kPlayerFile, EncodePlayerRecord(Bowler("Ann Example", 100)));
  WriteBytes("LNROLL.MSG", "`%Al: `2first\r\n");
  ::chmod(kPlayerFile, 0444);
  ::chmod("LNROLL.MSG", 0444);
  const std::string before = ReadBytes(kPlayerFile);
  int code = RunConfined(Confinement::DirectoryNotWritable, 0, [&] {
    ResetExitSequence();  // a door mid-visit
    Config().logFileName = logPath;
    SetSyslogEnabled(false);
    StartSysopLog();
    PlayerIndex() = 0;
    LoadPlayer();
    RecordGameResult(120);
    if (LocalConsole().screen.Text().find("NOT SAVED") == std::string::npos) return 4;
    PostBanterLine("`%Cy: `4a remark that does not fit");
    return 0;
  });
  ASSERT_NE(code, -1);
  EXPECT_EQ(code, 0) << "no word on the sysop's screen, or the door ended";
  EXPECT_EQ(ReadBytes(kPlayerFile), before);
  EXPECT_EQ(ReadBytes("LNROLL.MSG"), "`%Al: `2first\r\n");
  const std::string log = ReadBytes(logPath);
  EXPECT_NE(log.find("I/O error writing PLAYER.DAT: Permission denied"), std::string::npos) << log;
  EXPECT_NE(log.find("game since then is not saved"), std::string::npos) << log;
  EXPECT_NE(log.find("I/O error writing LNROLL.MSG: Permission denied"), std::string::npos) << log;
}

}  // namespace
}  // namespace lnr
