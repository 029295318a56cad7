// This process and others, by process id.
#pragma once

namespace lnr {

long ProcessId();
// Whether a process of that id runs (one that has ended, not yet reaped, counts as gone);
// a process of another user that cannot be asked about counts as running.
bool ProcessAlive(long pid);

}  // namespace lnr
