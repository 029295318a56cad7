// What the door's waits block on: a descriptor on POSIX, a kernel object's HANDLE on Windows.
// The layers above hand these on to the key wait without looking inside.
#pragma once

namespace lnr {

#ifdef _WIN32
using WaitHandle = void*;  // a HANDLE, kept out of <windows.h> for every includer
inline constexpr WaitHandle kNoWaitHandle = nullptr;
#else
using WaitHandle = int;
inline constexpr WaitHandle kNoWaitHandle = -1;
#endif

}  // namespace lnr
