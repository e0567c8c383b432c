// main.cpp — the program: its command line answered, the process guard and the lock warning's
// descriptor set, then the password form or the dialogue on the standard descriptors with the OS
// random source.
#include <unistd.h>

#include <span>

#include "command_line/command_line.hpp"
#include "command_line/password_form.hpp"
#include "console/arguments.hpp"
#include "dialogue/dialogue.hpp"
#include "random/os_random.hpp"
#include "secrets/locked_pages.hpp"
#include "secrets/process_guard.hpp"

int main(int argc, char** argv) {
  const std::span<char* const> arguments = command_line_arguments(argc, argv);
  const command asked = answer_command_line(arguments, STDOUT_FILENO, STDERR_FILENO);
  if (asked.status) {
    return *asked.status;
  }
  refuse_dumps_and_tracing(STDERR_FILENO);
  warn_of_refused_locks_on(STDERR_FILENO);
  const descriptors standard{STDIN_FILENO, STDOUT_FILENO, STDERR_FILENO};
  if (asked.passwords) {
    return write_passwords(*asked.passwords, standard, fill_from_os);
  }
  return run_dialogue(standard, fill_from_os);
}
