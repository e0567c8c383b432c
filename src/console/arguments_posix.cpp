// arguments_posix.cpp — the command-line arguments on Linux and macOS: argv's bytes as they are.
#include "console/arguments.hpp"

std::span<char* const> command_line_arguments(int argc, char** argv) {
  return {argv + (argc > 0 ? 1 : 0), argc > 1 ? static_cast<std::size_t>(argc - 1) : 0};
}
