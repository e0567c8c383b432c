// command_line.hpp — the answers to the command line: --help, --version, and nothing else.
#pragma once

#include <optional>
#include <span>

// The program takes no arguments, but answers the two every user tries. With none it returns
// nothing, and the dialogue starts. `--help` alone writes a short usage and `--version` alone
// "snorkelbun VERSION" to `out`, status 0; any other argument, or one more after those two, is
// a usage error: "snorkelbun: unexpected argument 'ARG'" and a hint to --help on `err`,
// status 2. An answer that cannot be written is said on `err`, with status 1. Returns the exit
// status when the arguments were answered.
std::optional<int> answer_command_line(std::span<char* const> arguments, int out, int err);
