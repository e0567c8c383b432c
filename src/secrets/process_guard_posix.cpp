// process_guard_posix.cpp — core dumps off, the process non-dumpable where the system has it,
// and a tracer from before that told: Linux and macOS.
#include "secrets/process_guard.hpp"

#include <sys/resource.h>

#if defined(__linux__)
#include <fcntl.h>
#include <sys/prctl.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <cstring>
#include <iterator>
#include <string_view>

#include "secrets/warning.hpp"

namespace {

// What a status file shows of a tracer: its pid, 0 when there is none; or, when the file cannot
// be read, why not.
struct tracer_seen {
  long pid = 0;
  const char* unreadable = nullptr;
};

// The tracer named by the TracerPid line of the status file at `path`.
tracer_seen tracer_in(const char* path) {
  const int status = open(path, O_RDONLY | O_CLOEXEC);
  if (status < 0) {
    return {0, std::strerror(errno)};
  }
  char text[4096];
  std::size_t size = 0;
  int error = 0;
  while (size < sizeof text) {
    const ssize_t got = read(status, text + size, sizeof text - size);
    if (got < 0 && errno == EINTR) {
      continue;
    }
    if (got <= 0) {
      error = got < 0 ? errno : 0;
      break;
    }
    size += static_cast<std::size_t>(got);
  }
  close(status);
  if (error != 0) {
    return {0, std::strerror(error)};
  }
  constexpr std::string_view field = "\nTracerPid:";
  const std::size_t at = std::string_view(text, size).find(field);
  const char* number = at == std::string_view::npos ? text + size : text + at + field.size();
  while (number < text + size && (*number == '\t' || *number == ' ')) {
    ++number;
  }
  long pid = 0;
  if (std::from_chars(number, text + size, pid).ec != std::errc{}) {
    return {0, "it shows no TracerPid"};
  }
  return {pid, nullptr};
}

}  // namespace

void check_for_a_tracer(int err, const char* status_path) {
  const tracer_seen tracer = tracer_in(status_path);
  if (tracer.unreadable != nullptr) {
    write_warning(err,
                  {"cannot read ", status_path, " to check for a tracer: ", tracer.unreadable});
  } else if (tracer.pid > 0) {
    char pid[24];
    const std::to_chars_result end = std::to_chars(pid, std::end(pid), tracer.pid);
    write_warning(err, {"process ", std::string_view(pid, static_cast<std::size_t>(end.ptr - pid)),
                        " is tracing this program and can read its passwords"});
  }
}

#endif

void refuse_dumps_and_tracing(int err) {
  const rlimit no_core{0, 0};
  static_cast<void>(setrlimit(RLIMIT_CORE, &no_core));
#if defined(__linux__)
  static_cast<void>(prctl(PR_SET_DUMPABLE, 0, 0, 0, 0));
  check_for_a_tracer(err, "/proc/self/status");
#else
  static_cast<void>(err);
#endif
}
