// main.cpp — wires the standard descriptors and the OS random source to the dialogue.
#include <unistd.h>

#include "dialogue/dialogue.hpp"
#include "platform/os_random.hpp"
#include "platform/process_guard.hpp"
#include "platform/terminal.hpp"

int main() {
  refuse_dumps_and_tracing();
  terminal tty(STDIN_FILENO, STDOUT_FILENO, STDERR_FILENO);
  return run_dialogue(tty, fill_from_os);
}
