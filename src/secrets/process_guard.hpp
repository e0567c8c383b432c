// process_guard.hpp — keeping the program's memory out of core dumps and away from debuggers.
#pragma once

// Turns off core dumps (RLIMIT_CORE 0, every Unix) and, on Linux, makes the process
// non-dumpable, which also refuses other processes of the same user a ptrace attach and a read
// of its memory through /proc. Called at start-up, before anything is read. Best effort: a
// call the system refuses changes nothing else and is not reported. A tracer that attached
// before (Linux shows it as TracerPid) keeps its hold: one line on `err` says so, and the
// program runs on, since a user may be debugging it on purpose.
//
// On Windows the process's access rights are narrowed instead: its DACL denies its own user
// (and its owner's implicit rights) what reading, writing or running code in its memory takes,
// duplicating its handles, and changing those rights back; its main thread's DACL denies
// reading or setting its registers and suspending it. An administrator with the debug privilege
// is not stopped, as root is not on Linux. A debugger attached before says so on `err`, as a
// tracer does on Linux. Windows writes no core dumps of its own.
void refuse_dumps_and_tracing(int err);
