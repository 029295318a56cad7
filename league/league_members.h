// The hub's list of the league's members, LGMEMBER.CTL in the hub's game directory: each
// member board's address, the name the league shows for it and the key it signs its packets
// with (shared with the hub only).  Written by lnrcfg (mode 0600: it holds every member's key)
// or by hand; read by the hub at every merge.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "league/league_format.h"

namespace lnr {

extern const char kLeagueMembersFile[];  // "LGMEMBER.CTL"
inline constexpr size_t kLeagueKeyMax = 64;

struct LeagueMember {
  FtnAddress address;
  std::string Name;  // at most kBoardNameMax
  std::string key;   // at most kLeagueKeyMax, no blank at either end
  friend bool operator==(const LeagueMember&, const LeagueMember&) = default;
};

// The list's text: blocks of "MEMBER <address>", "NAME <board's name>", "KEY <key>" lines
// (keys case-insensitive, ';' starts a comment line).  A block without a usable address,
// name or key, or an address listed twice, is left out and said in problems (never the key).
std::vector<LeagueMember> ParseLeagueMembers(std::string_view text, std::vector<std::string>* problems = nullptr);
std::string LeagueMembersText(const std::vector<LeagueMember>& members);

// The member of address in the list, if listed.
const LeagueMember* FindLeagueMember(const std::vector<LeagueMember>& members, const FtnAddress& address);

// The list at path: empty when it is missing; a list that cannot be read gives nothing and,
// in problem, why.  Blocks left out are said in problems.
std::optional<std::vector<LeagueMember>> ReadLeagueMembers(const std::string& path, std::string* problem = nullptr,
                                                           std::vector<std::string>* problems = nullptr);

}  // namespace lnr
