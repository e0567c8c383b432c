// main.cpp — the program: its command line answered, the process guard, then the dialogue on
// the standard descriptors with the OS random source.
#include <unistd.h>

#include <optional>
#include <span>

#include "dialogue/command_line.hpp"
#include "dialogue/dialogue.hpp"
#include "random/os_random.hpp"
#include "secrets/process_guard.hpp"

int main(int argc, char** argv) {
  const std::span<char* const> arguments(argv + (argc > 0 ? 1 : 0), argc > 1 ? argc - 1 : 0);
  if (const std::optional<int> status =
          answer_command_line(arguments, STDOUT_FILENO, STDERR_FILENO)) {
    return *status;
  }
  refuse_dumps_and_tracing(STDERR_FILENO);
  return run_dialogue({STDIN_FILENO, STDOUT_FILENO, STDERR_FILENO}, fill_from_os);
}
