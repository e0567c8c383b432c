// process_registers.cpp — seizing a process, reading its register sets, and letting it go on.
#include "support/process_registers.hpp"

#if defined(__linux__) && (defined(__x86_64__) || defined(__aarch64__))
#include <elf.h>
#include <sys/ptrace.h>
#include <sys/uio.h>
#include <sys/wait.h>

#if defined(__x86_64__)
#include <cpuid.h>
#endif

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <optional>
#include <string>
#include <utility>

namespace {

// The register set `type` of the stopped process `pid`, or nothing when the kernel has none.
std::optional<std::string> register_set(pid_t pid, unsigned type) {
  std::string bytes(std::size_t{1} << 16, '\0');
  iovec room{bytes.data(), bytes.size()};
  if (ptrace(PTRACE_GETREGSET, pid, reinterpret_cast<void*>(std::uintptr_t{type}), &room) != 0) {
    return std::nullopt;
  }
  bytes.resize(room.iov_len);
  return bytes;
}

#if defined(__x86_64__)

// The XSAVE area cut into its parts: the legacy area (the x87 and SSE registers, xmm0 to 15),
// the header, then each state component where cpuid says the standard format puts it (the kernel
// gives the area in that format), as far as the area reaches. A component the process has left
// in its initial state reads as zeros.
std::vector<mapping> xsave_components(const std::string& area) {
  std::vector<mapping> parts;
  constexpr std::size_t legacy = 512;
  constexpr std::size_t header = 64;
  if (area.size() < legacy + header) {
    return {{"XSAVE area", area}};
  }
  parts.push_back({"XSAVE legacy area (x87, SSE: xmm0-15)", area.substr(0, legacy)});
  parts.push_back({"XSAVE header", area.substr(legacy, header)});
  for (unsigned component = 2; component < 63; ++component) {
    unsigned size = 0;
    unsigned offset = 0;
    unsigned flags = 0;
    unsigned reserved = 0;
    if (__get_cpuid_count(0xD, component, &size, &offset, &flags, &reserved) == 0 || size == 0 ||
        offset < legacy + header || offset + std::size_t{size} > area.size()) {
      continue;
    }
    std::string name = "XSAVE component " + std::to_string(component);
    switch (component) {
      case 2:
        name += " (AVX: upper halves of ymm0-15)";
        break;
      case 5:
        name = mask_registers;
        break;
      case 6:
        name += " (AVX-512: upper halves of zmm0-15)";
        break;
      case 7:
        name += " (AVX-512: zmm16-31)";
        break;
      default:
        break;
    }
    parts.push_back({name, area.substr(offset, size)});
  }
  return parts;
}

#endif

}  // namespace

std::vector<mapping> registers_of(pid_t pid) {
  if (ptrace(PTRACE_SEIZE, pid, nullptr, nullptr) != 0) {
    ADD_FAILURE() << "cannot seize the program: " << std::strerror(errno);
    return {};
  }
  std::vector<mapping> sets;
  int status = 0;
  if (ptrace(PTRACE_INTERRUPT, pid, nullptr, nullptr) == 0 &&
      waitpid(pid, &status, __WALL) == pid && WIFSTOPPED(status)) {
    if (std::optional<std::string> general = register_set(pid, NT_PRSTATUS)) {
      sets.push_back({"general registers", std::move(*general)});
    }
    if (std::optional<std::string> vector = register_set(pid, NT_PRFPREG)) {
      sets.push_back({"floating-point and SSE or NEON registers", std::move(*vector)});
    }
#if defined(__x86_64__)
    if (const std::optional<std::string> area = register_set(pid, NT_X86_XSTATE)) {
      for (mapping& part : xsave_components(*area)) {
        sets.push_back(std::move(part));
      }
    }
#elif defined(__aarch64__)
    if (std::optional<std::string> sve = register_set(pid, NT_ARM_SVE)) {
      sets.push_back({"SVE registers", std::move(*sve)});
    }
#endif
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
