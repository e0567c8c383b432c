// recording_main.cpp — the program as main.cpp makes it, but with a random source that also
// writes every block it takes to a file, so that a test can look for those bytes in the
// program's memory, or count them.
//
// Usage: snorkelbun_recording RECORD_FILE [ARGUMENT...]
// The arguments are the program's own: none for the dialogue, counts for the password form.
// The bytes go to the file with write(2), which leaves no copy of them in the process.
#include <fcntl.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

#include "command_line/command_line.hpp"
#include "command_line/password_form.hpp"
#include "console/descriptor_io.hpp"
#include "dialogue/dialogue.hpp"
#include "random/os_random.hpp"
#include "secrets/locked_pages.hpp"
#include "secrets/process_guard.hpp"

int main(int argc, char** argv) {
  if (argc < 2) {
    return 2;
  }
  const int record = open(argv[1], O_WRONLY | O_CREAT | O_TRUNC | O_APPEND | O_CLOEXEC, 0600);
  if (record < 0) {
    return 2;
  }
  const std::span<char* const> arguments(argv + 2, static_cast<std::size_t>(argc - 2));
  const command asked = answer_command_line(arguments, STDOUT_FILENO, STDERR_FILENO);
  if (asked.status) {
    return *asked.status;
  }
  refuse_dumps_and_tracing(STDERR_FILENO);
  warn_of_refused_locks_on(STDERR_FILENO);
  const descriptors standard{STDIN_FILENO, STDOUT_FILENO, STDERR_FILENO};
  const auto recording = [record](std::span<std::uint8_t> out) {
    fill_from_os(out);
    write_all(record, std::string_view(reinterpret_cast<const char*>(out.data()), out.size()));
  };
  if (asked.passwords) {
    return write_passwords(*asked.passwords, standard, recording);
  }
  return run_dialogue(standard, recording);
}
