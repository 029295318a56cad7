// The league across the two systems: a member board on Windows (lnroll.exe under Wine, a game
// played through lnr_win_board.exe) and its hub on Linux (this build's lnroll).  The member's
// packet, signed with BCrypt's HMAC, is verified by the Linux codec and taken by the Linux hub;
// the hub's league file, signed with libsodium's, is taken by the Windows member.  What binkd
// would carry between them is copied by the test.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "league/league_format.h"
#include "wine_board.h"

namespace lnr::e2e {
namespace {

const std::string kMemberKey = "the Windows Lanes' own key";
const std::string kHubKey = "the hub's own key";

std::string ReadText(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}
void WriteText(const fs::path& p, const std::string& text) {
  fs::create_directories(p.parent_path());
  std::ofstream(p, std::ios::binary) << text;
}
std::vector<fs::path> FilesWith(const fs::path& dir, const std::string& ext) {
  std::vector<fs::path> out;
  std::error_code ec;
  for (const auto& e : fs::recursive_directory_iterator(dir, ec))
    if (e.is_regular_file() && e.path().extension() == ext) out.push_back(e.path());
  return out;
}
std::string LeagueLines(const std::string& board, const std::string& address, const std::string& key,
                        const std::string& out, const std::string& in) {
  return "LEAGUE Pin Masters\r\nLEAGUEBOARD " + board + "\r\nLEAGUEADDR " + address +
         "\r\nLEAGUEHUB 2:250/1\r\nLEAGUEKEY " + key + "\r\nLEAGUEOUT " + out + "\r\nLEAGUEIN " + in + "\r\n";
}

// `lnroll /LEAGUE` in a game directory, to its end: Linux's, or the build's under Wine.
int LeagueRun(const std::string& game, const std::string& arch = "") {
  PtyDoor run;
  std::string command = "cd '" + game + "' && exec ";
  if (arch.empty()) {
    command += "'" + BinaryPath("lnroll") + "' /LEAGUE";
  } else {
    StartWine(arch);
    command += "'" + WineRun() + "' '" + WinePrefix(arch) + "' '" + WindowsBuildDir(arch) + "/lnroll.exe' /LEAGUE";
  }
  if (!run.Start({"-c", command}, "/bin/sh")) return -1;
  return run.WaitForExit(WineBoard::kWaitMs);
}

class WindowsLeague : public WindowsE2E {};

TEST_P(WindowsLeague, PacketSignedOnWindowsIsVerifiedOnLinuxAndBack) {
  WineBoard board(GetParam());
  const fs::path root = board.Dir();
  const fs::path hubGame = root / "hub/game";
  board.WriteGameFile("LNROLL.CTL",
                      "SYSOPFIRST Demo\r\nBBSNAME The Windows Lanes\r\nBBSTYPE DOOR32\r\nCHARSET CP437\r\nGAMES 2\r\n"
                      "STRAIGHT Y\r\n" +
                          LeagueLines("The Windows Lanes", "2:250/17", kMemberKey, WinePath(root / "member/outb"),
                                      WinePath(root / "member/inb")));
  board.WriteGameFile("MSGDELAY.CTL", "0\r\n");
  board.WriteGameFile("BALLSPD.CTL", ZeroBallSpeeds());
  for (const char* d : {"member/outb", "member/inb", "hub/outb", "hub/inb"}) fs::create_directories(root / d);
  WriteText(hubGame / "LNROLL.CTL", "SYSOPFIRST Hub\r\nBBSNAME Hub Lanes\r\nBBSTYPE LOCAL\r\nGAMES 2\r\n" +
                                        LeagueLines("Hub Lanes", "2:250/1", kHubKey, (root / "hub/outb").string(),
                                                    (root / "hub/inb").string()));
  WriteText(hubGame / "LGMEMBER.CTL", "MEMBER 2:250/17\r\nNAME The Windows Lanes\r\nKEY " + kMemberKey + "\r\n");

  // A game on the Windows board: its packet waits in the member's spool.
  ASSERT_TRUE(board.Start(1));
  const int port = board.Port();
  ASSERT_GT(port, 0) << board.Log();
  BoardCaller c(board);
  ASSERT_TRUE(c.Call(port));
  ASSERT_TRUE(c.WaitForText("Make Selection")) << c.CallerScreenText();
  c.Type("s");
  ASSERT_TRUE(c.WaitForText("Player Information")) << c.CallerScreenText();
  ASSERT_TRUE(c.WaitUntil([&] { return c.CallerScreen().At(22, 11).glyph == 'O'; }, BoardCaller::kWaitMs));
  bool over = false;
  for (int i = 0; i < 400 && !over; ++i) {
    c.Type("5");
    over = c.WaitForText("Press [Enter]", 50);
  }
  ASSERT_TRUE(over) << c.CallerScreenText();
  c.Type("\r");
  ASSERT_TRUE(c.WaitForText("Play Another")) << c.CallerScreenText();
  c.Type("n");
  ASSERT_TRUE(c.WaitForText("See High Scores")) << c.CallerScreenText();
  c.Type("n");
  ASSERT_TRUE(board.Says("node 1: the door ended, exit code 0")) << board.Log();
  const auto records = board.PlayerFile();
  ASSERT_EQ(records.size(), 1u);

  const auto packets = FilesWith(board.GameDir(), ".LNP");
  ASSERT_EQ(packets.size(), 1u) << "the member's packet in its spool";
  const std::string packet = ReadText(packets[0]);
  // Verified here, with libsodium's HMAC; one byte changed and it is refused.
  auto read = DecodeLeaguePacket(packet, kMemberKey);
  ASSERT_TRUE(read.value) << read.error;
  EXPECT_EQ(read.value->board, "The Windows Lanes");
  EXPECT_EQ(FtnAddressText(read.value->address), "2:250/17");
  ASSERT_EQ(read.value->players.size(), 1u);
  EXPECT_EQ(read.value->players[0].Name, "Ed Wood");
  EXPECT_EQ(read.value->players[0].TotalPins, records[0].TotalPins);
  EXPECT_FALSE(DecodeLeaguePacket(packet, "another key").value);
  std::string forged = packet;
  forged[forged.find("Ed Wood")] = 'F';
  EXPECT_FALSE(DecodeLeaguePacket(forged, kMemberKey).value) << "a changed packet still verifies";
  // The .flo names the packet for the mailer, by a whole Windows path to it (binkd for Windows
  // opens it as it stands), with the mark that has the mailer delete it once sent.
  const auto flos = FilesWith(root / "member/outb", ".flo");
  ASSERT_EQ(flos.size(), 1u);
  std::string flo = ReadText(flos[0]);
  while (!flo.empty() && (flo.back() == '\n' || flo.back() == '\r')) flo.pop_back();
  ASSERT_EQ(flo.find('\n'), std::string::npos) << "one line: " << flo;
  RecordProperty("flo", flo);
  ASSERT_TRUE(flo.starts_with("^Z:")) << flo;
  std::string named = flo.substr(3);
  for (char& ch : named)
    if (ch == '\\') ch = '/';
  EXPECT_TRUE(fs::equivalent(named, packets[0])) << flo;

  // The Linux hub takes it and writes the league file for the member.
  fs::copy_file(packets[0], root / "hub/inb" / packets[0].filename());
  ASSERT_EQ(LeagueRun(hubGame.string()), 0);
  EXPECT_TRUE(FilesWith(root / "hub/inb", ".LNP").empty()) << "the hub took the packet";
  const auto tables = FilesWith(hubGame, ".LNT");
  ASSERT_EQ(tables.size(), 1u) << "the hub's league file for the member";

  // The Windows member takes the hub's file: verified with BCrypt's HMAC.
  fs::copy_file(tables[0], root / "member/inb" / tables[0].filename());
  ASSERT_EQ(LeagueRun(board.GameDir(), GetParam()), 0);
  EXPECT_TRUE(FilesWith(root / "member/inb", ".LNT").empty()) << "the member took the league file";
  const std::string kept = board.ReadGameFile("LEAGUE.DAT").value_or("");
  ASSERT_FALSE(kept.empty()) << "no LEAGUE.DAT on the member";
  auto table = DecodeLeagueFile(kept, LeagueSigner{*ParseFtnAddress("2:250/17"), kMemberKey});
  ASSERT_TRUE(table.value) << table.error;
  const LeagueBoardEntry* member = nullptr;
  for (const LeagueBoardEntry& b : table.value->boards)
    if (FtnAddressText(b.address) == "2:250/17") member = &b;
  ASSERT_TRUE(member) << "the member's board is in the league file";
  EXPECT_EQ(member->Name, "The Windows Lanes");
  ASSERT_EQ(member->players.size(), 1u);
  EXPECT_EQ(member->players[0].TotalPins, records[0].TotalPins);

  // A league file changed on the way is refused by the Windows member, which keeps its own.
  std::string tampered = ReadText(tables[0]);
  tampered[tampered.find("Ed Wood")] = 'F';
  WriteText(root / "member/inb" / tables[0].filename(), tampered);
  EXPECT_EQ(LeagueRun(board.GameDir(), GetParam()), 0);
  EXPECT_EQ(board.ReadGameFile("LEAGUE.DAT").value_or(""), kept) << "a forged league file was taken";
}

INSTANTIATE_TEST_SUITE_P(Builds, WindowsLeague, ::testing::ValuesIn(kWindowsArchs),
                         [](const ::testing::TestParamInfo<std::string>& row) { return row.param; });

}  // namespace
}  // namespace lnr::e2e
