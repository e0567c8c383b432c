// recording_main.cpp — the program as it is, but with a random source that also writes every
// block it takes to a file, so that a test can look for those bytes in the program's memory.
//
// Usage: snorkelbun_recording RECORD_FILE
// The bytes go to the file with write(2), which leaves no copy of them in the process.
#include <fcntl.h>
#include <unistd.h>

#include <cstdint>
#include <span>
#include <string_view>

#include "console/descriptor_io.hpp"
#include "dialogue/dialogue.hpp"
#include "random/os_random.hpp"
#include "secrets/locked_pages.hpp"
#include "secrets/process_guard.hpp"

int main(int argc, char** argv) {
  if (argc != 2) {
    return 2;
  }
  const int record = open(argv[1], O_WRONLY | O_CREAT | O_TRUNC | O_APPEND | O_CLOEXEC, 0600);
  if (record < 0) {
    return 2;
  }
  refuse_dumps_and_tracing(STDERR_FILENO);
  warn_of_refused_locks_on(STDERR_FILENO);
  return run_dialogue(
      {STDIN_FILENO, STDOUT_FILENO, STDERR_FILENO}, [record](std::span<std::uint8_t> out) {
        fill_from_os(out);
        write_all(record, std::string_view(reinterpret_cast<const char*>(out.data()), out.size()));
      });
}
