// main.cpp — the program: the process guard, the console on the standard descriptors and the
// OS random source, handed to the dialogue.
#include <unistd.h>

#include "console/console.hpp"
#include "dialogue/dialogue.hpp"
#include "random/os_random.hpp"
#include "secrets/process_guard.hpp"

int main() {
  refuse_dumps_and_tracing();
  console io(STDIN_FILENO, STDOUT_FILENO, STDERR_FILENO);
  return run_dialogue(io, fill_from_os);
}
