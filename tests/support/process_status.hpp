// process_status.hpp — what /proc says of a running process: the system call it sits in, and
// the fields of its status.
#pragma once

#include <sys/types.h>

#include <optional>
#include <string_view>

// The system calls a test waits for the program to sit in.
enum class system_call { read, write, poll };

// Waits until process `pid` sits in `call`, on descriptor `fd` when given (read and write only).
// False when that does not happen within ten seconds. /proc/PID/syscall of a non-dumpable
// program is root's alone to read, so a test of another user learns that the program waits from
// what it wrote, or from a pipe it blocks on. Linux only; elsewhere always false.
bool wait_until_in_call(pid_t pid, system_call call, std::optional<int> fd = {});

// A number of kB that /proc/PID/status gives on the line starting with `field` ("VmLck:"), or
// nothing when it has no such line (or there is no /proc).
std::optional<long> status_kb(pid_t pid, std::string_view field);
