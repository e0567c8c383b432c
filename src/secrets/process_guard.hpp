// process_guard.hpp — keeping the program's memory out of core dumps and away from debuggers.
#pragma once

// Turns off core dumps (RLIMIT_CORE 0, every Unix) and, on Linux, makes the process
// non-dumpable, which also refuses other processes of the same user a ptrace attach and a read
// of its memory through /proc. Called at start-up, before anything is read. Best effort: a
// call the system refuses changes nothing else and is not reported. A tracer that attached
// before (Linux shows it as TracerPid) keeps its hold: one line on `err` says so, and the
// program runs on, since a user may be debugging it on purpose (check_for_a_tracer).
//
// On Windows the process's access rights are narrowed instead: its DACL denies its own user
// (and its owner's implicit rights) what reading, writing or running code in its memory takes,
// duplicating its handles, and changing those rights back; its main thread's DACL denies
// reading or setting its registers and suspending it. An administrator with the debug privilege
// is not stopped, as root is not on Linux. A debugger attached before says so on `err`, as a
// tracer does on Linux. Windows writes no core dumps of its own.
void refuse_dumps_and_tracing(int err);

#if defined(__linux__)
// The tracer check of refuse_dumps_and_tracing, on the status file at `status_path`
// (/proc/self/status there; a parameter so that a test can give it a file that cannot be read).
// A tracer it names is said on `err`: "snorkelbun: warning: process PID is tracing this program
// and can read its passwords". A file that cannot be opened or read, or that shows no TracerPid,
// leaves the check undone, and that is said instead: "snorkelbun: warning: cannot read PATH to
// check for a tracer: REASON". Either way the program goes on.
void check_for_a_tracer(int err, const char* status_path);
#endif
