/*
 * Turns the text of the member list into records and back, and finds a member by address. Parsing
 * takes two passes: the lines are first gathered into blocks, a new one at each MEMBER line, and
 * then each block is judged as a whole, so NAME and KEY may stand in either order under their
 * MEMBER. A block that fails a check costs only itself and a note. Reading from a path tells a
 * missing list, which is an empty one, from a list that could not be read, which gives no value.
 */
#include "league/league_members.h"

#include <algorithm>
#include <cerrno>

#include "door/file_lookup.h"
#include "door/local/ascii.h"

namespace lnr {

const char kLeagueMembersFile[] = "LGMEMBER.CTL";

namespace {

std::string_view Trim(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r')) s.remove_suffix(1);
  return s;
}

// Takes 1 to kLeagueKeyMax bytes. The cast matters: where char is signed, a byte such as 0xE9
// would be negative, fall below 32 and be refused as a control byte. Blanks inside a key pass.
bool UsableKey(std::string_view key) {
  if (key.empty() || key.size() > kLeagueKeyMax) return false;
  for (char c : key)
    if (static_cast<unsigned char>(c) < 32 || c == 127 || c == ';') return false;
  return true;
}

}  // namespace

std::vector<LeagueMember> ParseLeagueMembers(std::string_view text, std::vector<std::string>* problems) {
  struct Block {
    std::string addressText, Name, key;
    bool hasKey = false;
    int line = 0;
  };
  std::vector<Block> blocks;
  // Shared with note through its capture: the first pass counts lines in it, the second sets it to
  // the block's MEMBER line, so each note names the line it is about.
  int lineNo = 0;
  auto note = [&](const std::string& why) {
    if (problems) problems->push_back(std::string(kLeagueMembersFile) + " line " + std::to_string(lineNo) + ": " + why);
  };
  while (!text.empty()) {
    size_t end = text.find('\n');
    std::string_view line = Trim(text.substr(0, end));
    // A last line without a newline gives npos; the whole rest is then taken, which also ends the
    // loop.
    text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
    ++lineNo;
    if (line.empty() || line.front() == ';') continue;
    size_t blank = line.find_first_of(" \t");
    std::string key = UpperAscii(std::string(line.substr(0, blank)));
    // A keyword alone on its line has an empty value, so a bare KEY ends up as a key that
    // UsableKey refuses.
    std::string_view value = blank == std::string_view::npos ? std::string_view{} : Trim(line.substr(blank + 1));
    if (key == "MEMBER") {
      // The block is opened even when the address is bad. Otherwise the NAME and KEY after it
      // would overwrite those of the member before.
      blocks.push_back({std::string(value), {}, {}, false, lineNo});
    } else if (blocks.empty() || (key != "NAME" && key != "KEY")) {
      note(blocks.empty() ? "a line before the first MEMBER" : "not MEMBER, NAME or KEY");
    } else if (key == "NAME") {
      // A second NAME or KEY within a block replaces the first.
      blocks.back().Name = LeagueText(value, kBoardNameMax);
    } else {
      blocks.back().key = std::string(value);
      blocks.back().hasKey = true;
    }
  }
  std::vector<LeagueMember> members;
  for (const Block& b : blocks) {
    lineNo = b.line;
    auto address = ParseFtnAddress(b.addressText);
    if (!address) {
      note("MEMBER is no address (zone:net/node[.point])");
    } else if (FindLeagueMember(members, *address)) {
      note(FtnAddressText(*address) + " is listed twice");
    } else if (b.Name.empty()) {
      note(FtnAddressText(*address) + " has no NAME");
    } else if (!b.hasKey || !UsableKey(b.key)) {
      note(FtnAddressText(*address) + " has no usable KEY");
    } else if (static_cast<int>(members.size()) >= kLeagueBoardsMax) {
      note("more members than a league holds");
    } else {
      members.push_back({*address, b.Name, b.key});
    }
  }
  return members;
}

std::string LeagueMembersText(const std::vector<LeagueMember>& members) {
  std::string out =
      "; The league's members: each board's address, its name in the league and its own key.\r\n"
      "; Give each board its key and keep this file from other users (it holds every key).\r\n";
  for (const LeagueMember& m : members)
    out += "MEMBER " + FtnAddressText(m.address) + "\r\nNAME " + LeagueText(m.Name, kBoardNameMax) + "\r\nKEY " +
           m.key + "\r\n";
  return out;
}

// The pointer is into the caller's vector and holds only until that vector is changed or
// destroyed.
const LeagueMember* FindLeagueMember(const std::vector<LeagueMember>& members, const FtnAddress& address) {
  auto it = std::find_if(members.begin(), members.end(), [&](const LeagueMember& m) { return m.address == address; });
  return it == members.end() ? nullptr : &*it;
}

std::optional<std::vector<LeagueMember>> ReadLeagueMembers(const std::string& path, std::string* problem,
                                                           std::vector<std::string>* problems) {
  std::string text;
  FileStatus st = ReadRegularFile(path, text);
  // Only ENOENT counts as an empty list. Any other error gives nullopt, so a caller does not
  // mistake an unreadable list for a league without members.
  if (st.error == ENOENT) return std::vector<LeagueMember>{};
  if (!st.Ok()) {
    if (problem) *problem = "cannot read " + path + ": " + ReadErrorText(st.error);
    return std::nullopt;
  }
  return ParseLeagueMembers(text, problems);
}

}  // namespace lnr
