// process_status.cpp — /proc/PID/syscall polled for a system call, /proc/PID/status read.
#include "support/process_status.hpp"

#include <chrono>
#include <fstream>
#include <string>
#include <thread>

#if defined(__linux__)
#include <sys/syscall.h>
#endif

namespace {

#if defined(__linux__)
// Whether system call `number` is `call`: poll is ppoll on the systems that have no poll call.
bool is_call(long number, system_call call) {
  switch (call) {
    case system_call::read:
      return number == SYS_read;
    case system_call::write:
      return number == SYS_write;
    case system_call::poll:
#if defined(SYS_poll)
      if (number == SYS_poll) {
        return true;
      }
#endif
      return number == SYS_ppoll;
  }
  return false;
}
#endif

}  // namespace

// Looks up to 1000 times with 10 ms of sleep between, which makes the ten seconds.
bool wait_until_in_call(pid_t pid, system_call call, std::optional<int> fd) {
#if !defined(__linux__)
  static_cast<void>(pid);
  static_cast<void>(call);
  static_cast<void>(fd);
  return false;
#else
  const std::string path = "/proc/" + std::to_string(pid) + "/syscall";
  for (int tries = 0; tries < 1000; ++tries) {
    // Opened afresh on each try, so that each reads the current state.
    std::ifstream syscall(path);
    long called = -1;
    unsigned long argument = 0;
    // The call number is decimal and its arguments hexadecimal, hence std::hex only after the
    // first. On x86-64, "0 0x3 ..." is a read on descriptor 3. A process that is not blocked shows
    // "running", which fails to parse and leads to another try.
    if (syscall >> called >> std::hex >> argument && is_call(called, call) &&
        (!fd || argument == static_cast<unsigned long>(*fd))) {
      return true;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return false;
#endif
}

std::optional<long> status_kb(pid_t pid, std::string_view field) {
  std::ifstream status("/proc/" + std::to_string(pid) + "/status");
  for (std::string line; std::getline(status, line);) {
    if (line.rfind(field, 0) == 0) {
      // stol skips the blanks after the field and stops at the unit: "VmLck:   64 kB" gives 64.
      // The field must include its colon, or stol meets it first and throws.
      return std::stol(line.substr(field.size()));
    }
  }
  return std::nullopt;
}
