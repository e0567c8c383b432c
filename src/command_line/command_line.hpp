// command_line.hpp — the answers to the command line: the usage, the version, the usage errors.
#pragma once

#include <optional>
#include <span>

#include "command_line/options.hpp"

// What the program is to do once its command line is read.
struct command {
  // Set when the command line has been answered: the exit status.
  std::optional<int> status;
  // Set for the password form.
  std::optional<password_order> passwords;
};

// Reads the arguments (parse_options). With none, or `--` alone, the command is the dialogue
// (neither member set); for the password form it is the order. `--help` writes the usage and
// `--version` the version, its copyright line and licence, to `out`, status 0 (1, with the
// reason on `err`, when they cannot be written). A usage error writes "snorkelbun: " and why on
// `err`, with a hint to --help on a second line unless a value was refused, and status 2.
command answer_command_line(std::span<char* const> arguments, int out, int err);
