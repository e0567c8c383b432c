// process_registers.cpp — seizing a process, reading its register sets, and letting it go on.
#include "support/process_registers.hpp"

#if defined(__linux__) && (defined(__x86_64__) || defined(__aarch64__))
#include <elf.h>
#include <sys/ptrace.h>
#include <sys/uio.h>
#include <sys/wait.h>

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <string>
#include <utility>

std::vector<mapping> registers_of(pid_t pid) {
  if (ptrace(PTRACE_SEIZE, pid, nullptr, nullptr) != 0) {
    ADD_FAILURE() << "cannot seize the program: " << std::strerror(errno);
    return {};
  }
  std::vector<mapping> sets;
  int status = 0;
  if (ptrace(PTRACE_INTERRUPT, pid, nullptr, nullptr) == 0 &&
      waitpid(pid, &status, __WALL) == pid && WIFSTOPPED(status)) {
    const std::pair<unsigned, const char*> wanted[] = {
      {NT_PRSTATUS, "general registers"},
      {NT_PRFPREG, "floating-point and SSE or NEON registers"},
#if defined(__x86_64__)
      {NT_X86_XSTATE, "XSAVE state (SSE, AVX, AVX-512)"},
#elif defined(__aarch64__)
      {NT_ARM_SVE, "SVE registers"},
#endif
    };
    for (const auto& [type, name] : wanted) {
      std::string bytes(std::size_t{1} << 16, '\0');
      iovec room{bytes.data(), bytes.size()};
      if (ptrace(PTRACE_GETREGSET, pid, reinterpret_cast<void*>(std::uintptr_t{type}), &room) ==
          0) {
        bytes.resize(room.iov_len);
        sets.push_back({name, std::move(bytes)});
      }
    }
  } else {
    ADD_FAILURE() << "cannot stop the program: " << std::strerror(errno);
  }
  ptrace(PTRACE_DETACH, pid, nullptr, nullptr);
  return sets;
}

#else

std::vector<mapping> registers_of(pid_t) {
  return {};
}

#endif
