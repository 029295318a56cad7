/*
 * Holds the run's settings and caller, each built on first use.
 */
#include "door/door_config.h"

namespace lnr {

DoorConfig& Config() {
  static DoorConfig config;
  return config;
}

CallerInfo& Caller() {
  static CallerInfo caller;
  return caller;
}

}  // namespace lnr
