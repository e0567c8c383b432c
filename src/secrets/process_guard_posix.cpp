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
#include <iterator>
#include <string_view>
#endif

namespace {

#if defined(__linux__)

// The process that traces this one, from the TracerPid line of /proc/self/status: its pid, or 0
// when there is none or /proc cannot be read.
long tracer_pid() {
  const int status = open("/proc/self/status", O_RDONLY | O_CLOEXEC);
  if (status < 0) {
    return 0;
  }
  // The file is read until its TracerPid line has ended: the kernel gives the whole file to the
  // first read, so the one read after it that would find its end is left out.
  constexpr std::string_view field = "\nTracerPid:";
  char text[4096];
  std::size_t size = 0;
  std::size_t at = std::string_view::npos;
  ssize_t got = 0;
  while (size < sizeof text && ((got = read(status, text + size, sizeof text - size)) > 0 ||
                                (got < 0 && errno == EINTR))) {
    size += got > 0 ? static_cast<std::size_t>(got) : 0;
    const std::string_view lines(text, size);
    at = lines.find(field);
    if (at != std::string_view::npos && lines.find('\n', at + field.size()) != lines.npos) {
      break;
    }
  }
  close(status);
  if (at == std::string_view::npos) {
    return 0;
  }
  const char* number = text + at + field.size();
  while (number < text + size && (*number == '\t' || *number == ' ')) {
    ++number;
  }
  long pid = 0;
  std::from_chars(number, text + size, pid);
  return pid;
}

// Writes all of `line` to `err`, retried through signals; a failure is left unsaid.
void write_all(int err, std::string_view line) {
  while (!line.empty()) {
    const ssize_t written = write(err, line.data(), line.size());
    if (written < 0 && errno == EINTR) {
      continue;
    }
    if (written <= 0) {
      return;
    }
    line.remove_prefix(static_cast<std::size_t>(written));
  }
}

#endif

}  // namespace

void refuse_dumps_and_tracing(int err) {
  const rlimit no_core{0, 0};
  static_cast<void>(setrlimit(RLIMIT_CORE, &no_core));
#if defined(__linux__)
  static_cast<void>(prctl(PR_SET_DUMPABLE, 0, 0, 0, 0));
  if (const long tracer = tracer_pid(); tracer > 0) {
    char pid[24];
    const std::to_chars_result end = std::to_chars(pid, std::end(pid), tracer);
    write_all(err, "snorkelbun: warning: process ");
    write_all(err, std::string_view(pid, static_cast<std::size_t>(end.ptr - pid)));
    write_all(err, " is tracing this program and can read its passwords\n");
  }
#else
  static_cast<void>(err);
#endif
}
