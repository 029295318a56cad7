#include "door/platform/monitor_endpoint.h"

namespace lnr {

bool PeerAllowed(const PeerCredentials& peer, const PeerPolicy& policy) {
  if (peer.uid == policy.ownUid || peer.uid == 0) return true;
  if (!policy.group) return false;
  if (peer.gid == *policy.group) return true;
  return policy.inGroup && policy.inGroup(peer.uid, *policy.group);
}

}  // namespace lnr
