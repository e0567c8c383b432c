// command_line.cpp — the usage, the version and the usage error.
#include "dialogue/command_line.hpp"

#include <cstring>
#include <string_view>

#include "console/descriptor_io.hpp"
#include "console/stream_failures.hpp"

namespace {

// Goes out through write_all as one block, so the text carries its own line breaks, the last one
// included.
constexpr std::string_view usage =
    "Usage: snorkelbun\n"
    "A playful console password generator: it asks how many letters, symbols and numbers a\n"
    "password should hold and for an optional word of your own, and shows a password drawn\n"
    "from the operating system's secure random source. Answer its questions on standard input;\n"
    "it plays one game after another until the input ends.\n"
    "\n"
    "It takes no arguments, but these two:\n"
    "  --help     show this help and exit\n"
    "  --version  show the version and exit\n"
    "\n"
    "The whole of it: man snorkelbun\n";

// Status 0 when the answer was written, else 1 with the reason on the error stream.
int answered(int error, int err) {
  // `error` is an errno-style number with 0 for success, so a writer's result can be passed
  // straight in and strerror can word the reason.
  if (error == 0) {
    return 0;
  }
  write_line(err, {cannot_write_output, std::strerror(error)});
  return 1;
}

}  // namespace

std::optional<int> answer_command_line(std::span<char* const> arguments, int out, int err) {
  if (arguments.empty()) {
    return std::nullopt;
  }
  const std::string_view first = arguments[0];
  // The size test keeps `--help now` from being answered here; it falls through to the usage error
  // instead.
  if (arguments.size() == 1 && first == "--help") {
    return answered(write_all(out, usage), err);
  }
  if (arguments.size() == 1 && first == "--version") {
    return answered(write_line(out, {"snorkelbun ", SNORKELBUN_VERSION}), err);
  }
  // Either option seen here has a second argument, since alone it has already returned, so
  // `arguments[1]` exists. `--help now` and `now --help` both name `now`.
  const bool first_answered = first == "--help" || first == "--version";
  const std::string_view unexpected = first_answered ? std::string_view(arguments[1]) : first;
  write_line(err, {"snorkelbun: unexpected argument '", unexpected, "'\n",
                   "Try 'snorkelbun --help' for more information."});
  return 2;
}
