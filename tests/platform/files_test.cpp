// The file service as the door's layers use it, run on POSIX and under Wine: the bytes on
// disk are the bytes written (no line-end translation), offsets, replacing a file a reader
// holds open, links, listings of kinds and identities.
#include "door/platform/files.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <chrono>
#include <filesystem>
#include <string>
#include <thread>

#include "platform/platform_scratch.h"

namespace lnr {
namespace {

using test::Got;
using test::Put;

// Every byte value, CR LF and a lone LF and ^Z among them: a text-mode open would change them.
std::string EveryByte() {
  std::string s = "line\r\nnext\nlast\x1a";
  for (int c = 0; c < 256; ++c) s += static_cast<char>(c);
  return s;
}

TEST(PlatformFiles, WritesAndReadsEveryByteAsItIs) {
  test::PlatformScratch dir;
  int error = -1;
  File f = OpenFile("DATA.DAT", kOpenWrite | kOpenCreate | kOpenExclusive, 0644, error);
  ASSERT_TRUE(f.Valid()) << error;
  EXPECT_EQ(error, 0);
  EXPECT_EQ(WriteAll(f, EveryByte()), 0);
  EXPECT_EQ(f.Close(), 0);
  EXPECT_EQ(Got("DATA.DAT"), EveryByte());

  FileInfo info;
  ASSERT_EQ(StatPath("DATA.DAT", info), 0);
  EXPECT_EQ(info.kind, FileKind::Regular);
  EXPECT_EQ(info.size, static_cast<int64_t>(EveryByte().size()));

  File in = OpenFile("DATA.DAT", kOpenRead | kOpenNonBlocking, 0, error);
  ASSERT_TRUE(in.Valid());
  std::string back;
  char buf[7];
  for (int64_t r; (r = ReadSome(in, buf, sizeof buf, error)) > 0;) back.append(buf, static_cast<size_t>(r));
  EXPECT_EQ(back, EveryByte());

  // A second exclusive create finds it there.
  File again = OpenFile("DATA.DAT", kOpenWrite | kOpenCreate | kOpenExclusive, 0644, error);
  EXPECT_FALSE(again.Valid());
  EXPECT_EQ(error, EEXIST);
  File missing = OpenFile("NONE.DAT", kOpenRead, 0, error);
  EXPECT_FALSE(missing.Valid());
  EXPECT_EQ(error, ENOENT);
}

TEST(PlatformFiles, ReadsAndWritesAtOffsetsAndTruncates) {
  test::PlatformScratch dir;
  Put("REC.DAT", "AAAABBBBCCCC");
  int error = 0;
  File f = OpenFile("REC.DAT", kOpenReadWrite, 0, error);
  ASSERT_TRUE(f.Valid());
  EXPECT_EQ(WriteAt(f, "bbbb", 4), 0);
  std::string rec(4, '\0');
  EXPECT_EQ(ReadAt(f, rec.data(), 4, 8, error), 4u);
  EXPECT_EQ(rec, "CCCC");
  // Past the end: short, and no error.
  error = 0;
  EXPECT_EQ(ReadAt(f, rec.data(), 4, 10, error), 2u);
  EXPECT_EQ(error, 0);
  EXPECT_EQ(ReadAt(f, rec.data(), 4, 12, error), 0u);
  EXPECT_EQ(error, 0);
  EXPECT_EQ(Truncate(f, 6), 0);
  FileInfo info;
  ASSERT_EQ(StatOpenFile(f, info), 0);
  EXPECT_EQ(info.size, 6);
  EXPECT_EQ(SyncFile(f), 0);
  f.Close();
  EXPECT_EQ(Got("REC.DAT"), "AAAAbb");
  EXPECT_EQ(TruncatePath("REC.DAT", 0), 0);
  EXPECT_EQ(Got("REC.DAT"), "");
}

TEST(PlatformFiles, AppendsGoToTheEnd) {
  test::PlatformScratch dir;
  Put("NODE1.LOG", "one\n");
  int error = 0;
  File log = OpenFile("NODE1.LOG", kOpenWrite | kOpenAppend | kOpenNonBlocking, 0, error);
  ASSERT_TRUE(log.Valid()) << error;
  EXPECT_EQ(WriteSome(log, "two\n", error), 4);
  log.Close();
  EXPECT_EQ(Got("NODE1.LOG"), "one\ntwo\n");
}

// Where an open file cannot be replaced (Windows), the replace waits for a reader that lets
// go within moments; elsewhere it goes through at once.
TEST(PlatformFiles, ReplacesAFileAReaderHoldsOpen) {
  test::PlatformScratch dir;
  Put("PLAYER.DAT", "old");
  int error = 0;
  File reader = OpenFile("PLAYER.DAT", kOpenRead, 0, error);
  ASSERT_TRUE(reader.Valid());
  std::string name;
  File tmp = CreateTemporary("PLAYER.DAT.lnrtmp-XXXXXX", name, error);
  ASSERT_TRUE(tmp.Valid()) << error;
  EXPECT_EQ(name.size(), std::string("PLAYER.DAT.lnrtmp-XXXXXX").size());
  EXPECT_EQ(name.find("XXXXXX"), std::string::npos) << name;
  KeepOwnerAndMode(tmp, "PLAYER.DAT");
  EXPECT_EQ(WriteAll(tmp, "new"), 0);
  EXPECT_EQ(SyncFile(tmp), 0);
  EXPECT_EQ(tmp.Close(), 0);
  std::thread lettingGo([&reader] {
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    char buf[8];
    int readError = 0;
    EXPECT_EQ(ReadSome(reader, buf, sizeof buf, readError), 3);
    EXPECT_EQ(std::string(buf, 3), "old");  // the version it opened
    reader.Close();
  });
  EXPECT_EQ(RenameFile(name, "PLAYER.DAT"), 0);
  lettingGo.join();
  SyncDirectory(".");
  EXPECT_EQ(Got("PLAYER.DAT"), "new");
  EXPECT_FALSE(PathExists(name));
}

TEST(PlatformFiles, TellsKindsNamesAndIdentities) {
  test::PlatformScratch dir;
  Put("A.DAT", "a");
  Put("B.DAT", "b");
  EXPECT_EQ(MakeDirectory("SPOOL", 0775), 0);
  EXPECT_EQ(MakeDirectory("SPOOL", 0775), EEXIST);
  EXPECT_EQ(MakeHardLink("A.DAT", "SPOOL/A.LNK"), 0);
  EXPECT_EQ(Got("SPOOL/A.LNK"), "a");
  EXPECT_EQ(MakeHardLink("A.DAT", "SPOOL/A.LNK"), EEXIST);

  FileInfo a, b, link, spool;
  ASSERT_EQ(StatPath("A.DAT", a), 0);
  ASSERT_EQ(StatPath("B.DAT", b), 0);
  ASSERT_EQ(StatName("SPOOL/A.LNK", link), 0);
  ASSERT_EQ(StatPath("SPOOL", spool), 0);
  EXPECT_EQ(spool.kind, FileKind::Directory);
  EXPECT_EQ(link.kind, FileKind::Regular);
  EXPECT_FALSE(a.device == b.device && a.index == b.index);
  // A hard link is the same file.
  EXPECT_EQ(link.device, a.device);
  EXPECT_EQ(link.index, a.index);

  EXPECT_TRUE(PathExists("A.DAT"));
  EXPECT_TRUE(PathExists("SPOOL"));
  EXPECT_FALSE(PathExists("C.DAT"));
  EXPECT_TRUE(CanWrite("A.DAT"));
  FileInfo none;
  EXPECT_EQ(StatPath("C.DAT", none), ENOENT);
  EXPECT_EQ(RemoveFile("C.DAT"), ENOENT);
  EXPECT_EQ(RemoveFile("B.DAT"), 0);
  EXPECT_FALSE(PathExists("B.DAT"));

  // The working directory and a file's real path name the same places std::filesystem does.
  FileInfo here, there;
  ASSERT_EQ(StatPath(CurrentDirectory(), here), 0);
  ASSERT_EQ(StatPath(std::filesystem::current_path().string(), there), 0);
  EXPECT_EQ(here.index, there.index);
  std::string real;
  ASSERT_EQ(RealPath("A.DAT", real), 0);
  EXPECT_TRUE(std::filesystem::path(real).is_absolute()) << real;
  FileInfo viaReal;
  ASSERT_EQ(StatPath(real, viaReal), 0);
  EXPECT_EQ(viaReal.index, a.index);
  EXPECT_EQ(RealPath("C.DAT", real), ENOENT);
}

TEST(PlatformFiles, KnowsWhatAHandleIs) {
  test::PlatformScratch dir;
  Put("A.DAT", "a");
  int error = 0;
  File f = OpenFile("A.DAT", kOpenRead, 0, error);
  ASSERT_TRUE(f.Valid());
  FileInfo byHandle, byName;
  ASSERT_TRUE(HandleIdentity(f.Native(), byHandle));
  ASSERT_EQ(StatPath("A.DAT", byName), 0);
  EXPECT_EQ(byHandle.device, byName.device);
  EXPECT_EQ(byHandle.index, byName.index);
  EXPECT_FALSE(IsTerminal(f.Native()));
  EXPECT_FALSE(HandleIdentity(File::kNone, byHandle));
  EXPECT_FALSE(IsTerminal(File::kNone));
}

}  // namespace
}  // namespace lnr
