// process_guard.hpp — keeping the program's memory out of core dumps and away from debuggers.
#pragma once

// Turns off core dumps (RLIMIT_CORE 0, every Unix) and, on Linux, makes the process
// non-dumpable, which also refuses other processes of the same user a ptrace attach and a read
// of its memory through /proc. Called at start-up, before anything is read. Best effort: a
// call the system refuses changes nothing else and is not reported. A tracer that attached
// before (Linux shows it as TracerPid) keeps its hold: one line on `err` says so, and the
// program runs on, since a user may be debugging it on purpose.
void refuse_dumps_and_tracing(int err);
