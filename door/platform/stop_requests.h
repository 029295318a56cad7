// Requests from outside to end the program, turned into something the key wait can wait on:
// SIGTERM, SIGHUP and SIGINT through a self-pipe on POSIX; the console's control events (its
// window closed, log-off, shut-down, Ctrl-C, Ctrl-Break) through an event on Windows.  Also
// the few other process-wide switches the door's driver needs.
#pragma once

#include <string>

#include "door/platform/wait.h"

namespace lnr {

// Called with each request as it arrives: on POSIX inside the signal handler (so only
// async-signal-safe work), on Windows on the thread the system runs the handler on.  The
// request is the platform's own code, for the two functions below.
using StopNote = void (*)(int request);

// Installs the handlers (once; later calls do nothing).  After `note` has run, the wait
// handle is ready until DrainStopRequests().
void InstallStopRequests(StopNote note);
WaitHandle StopRequestHandle();  // kNoWaitHandle before the install or when it failed
void DrainStopRequests();

// The request says the caller's line is gone (SIGHUP).
bool StopRequestIsHangUp(int request);
// The request's name for the log: "SIGTERM", "SIGINT"; "Ctrl-C", "console closed", ...
std::string StopRequestName(int request);

// A write to a peer that has gone reports an error instead of ending the process (SIGPIPE
// ignored; Windows has no such signal).
void IgnoreBrokenPipe();

// Gives the processor back for a moment.
void YieldTimeSlice();

}  // namespace lnr
