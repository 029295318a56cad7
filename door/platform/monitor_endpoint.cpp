/*
 * Maps node numbers to endpoint names and back, and decides which peer credentials are allowed.
 */
#include "door/platform/monitor_endpoint.h"

namespace lnr {

std::string MonitorEndpointName(int node) { return "LNROLL" + std::to_string(node) + ".MON"; }

int MonitorEndpointNode(std::string_view name) {
  constexpr std::string_view kHead = "LNROLL", kTail = ".MON";
  // The fixed parts take 10 characters, so lengths 11 to 13 pass: one to three digits, at most
  // 999.
  if (name.size() <= kHead.size() + kTail.size() || name.size() > kHead.size() + kTail.size() + 3) return -1;
  if (!name.starts_with(kHead) || !name.ends_with(kTail)) return -1;
  int node = 0;
  for (char c : name.substr(kHead.size(), name.size() - kHead.size() - kTail.size())) {
    if (c < '0' || c > '9') return -1;
    node = node * 10 + (c - '0');
  }
  return node;
}

bool PeerAllowed(const PeerCredentials& peer, const PeerPolicy& policy) {
  if (peer.uid == policy.ownUid || peer.uid == 0) return true;
  if (!policy.group) return false;
  if (peer.gid == *policy.group) return true;
  // Asked only when the peer's gid differs from the group; an unset inGroup refuses.
  return policy.inGroup && policy.inGroup(peer.uid, *policy.group);
}

}  // namespace lnr
