// What every file operation of the door, the players' files and the utility gives back.
#pragma once

namespace lnr {

// Outcome of a file operation: the errno of the call that failed, 0 when all went well.  A
// result nobody looks at is a failure nobody hears of, so the compiler insists.
struct [[nodiscard]] FileStatus {
  int error = 0;
  bool Ok() const { return error == 0; }
};

}  // namespace lnr
