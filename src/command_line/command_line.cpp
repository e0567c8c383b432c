// command_line.cpp — the usage, the version and the usage errors.
#include "command_line/command_line.hpp"

#include <cstring>
#include <string_view>

#include "command_line/chosen_pools.hpp"
#include "console/descriptor_io.hpp"
#include "console/run_on_console.hpp"

namespace {

// Turns what parse_options made of the arguments into one of three outcomes: nothing set for the
// dialogue, an order for passwords, or an exit status once an answer has been written. The usage
// and the version are fixed texts written to `out`, and a failed write changes the status they end
// with. Refusals go to `err`, apart from anything a script reads as output.
static_assert(look_alikes == "0Oo1lI|" && most_symbols == 128,
              "the usage lists the look-alikes and names the most symbols");

// The count limits are plain text here, while take_count checks against max_count and
// max_password_count. The assertion above covers only the look-alikes and the most symbols, so a
// changed count limit must be carried over by hand.
constexpr std::string_view usage =
    "Usage: snorkelbun\n"
    "       snorkelbun [--letters N] [--symbols N] [--numbers N] [--word] [--count K]\n"
    "                  [--symbol-set CHARS] [--exclude CHARS] [--no-look-alikes]\n"
    "A playful console password generator. With no arguments it plays its dialogue:\n"
    "it asks how many letters, symbols and numbers a password should hold and for an\n"
    "optional word of your own, and shows a password drawn from the operating\n"
    "system's secure random source; it plays one game after another until the input\n"
    "ends. With counts it writes passwords for scripts, one a line, and nothing else.\n"
    "\n"
    "  -l, --letters=N         N letters, a to z and A to Z (0 to 1000000; default 0)\n"
    "  -s, --symbols=N         N symbols, ! # $ % & ( ) * + (0 to 1000000; default 0)\n"
    "  -n, --numbers=N         N digits, 0 to 9 (0 to 1000000; default 0)\n"
    "  -w, --word              the first line of standard input, at a random place\n"
    "                          in each password (\"Word: \" and no echo on a terminal)\n"
    "  -c, --count=K           K passwords, drawn afresh (1 to 1000000000; default 1)\n"
    "      --symbol-set=CHARS  the symbols to draw from instead: up to 128 printable\n"
    "                          characters, each once, no blank, letter or digit\n"
    "      --exclude=CHARS     none of these characters, of any kind\n"
    "      --no-look-alikes    none of 0 O o 1 l I |, which read as one another\n"
    "  -h, --help              show this help and exit\n"
    "      --version           show the version and exit\n"
    "\n"
    "A set safe in a URL and in a shell's double quotes: --symbol-set='-_.~'\n"
    "The whole of it: man snorkelbun\n";

// The version and, from the licence file (CMakeLists.txt reads them there), its copyright
// line and the licence's name.
constexpr std::string_view version =
    "snorkelbun " SNORKELBUN_VERSION "\n" SNORKELBUN_COPYRIGHT "\n" SNORKELBUN_LICENCE
    "\n"
    "This is free software: you are free to change and redistribute it.\n"
    "There is NO WARRANTY, to the extent permitted by law.\n";

// Status 0 when the answer was written, else 1 with the reason on the error stream.
int answered(int error, int err) {
  if (error == 0) {
    return 0;
  }
  // `error` is an errno value, which strerror turns into the reason. The failure reaches the exit
  // status, so a help text that could not be written does not pass for success.
  write_line(err, {cannot_write_output, std::strerror(error)});
  return 1;
}

}  // namespace

command answer_command_line(std::span<char* const> arguments, int out, int err) {
  const parsed_options parsed = parse_options(arguments);
  switch (parsed.kind) {
    case parsed_options::form::dialogue:
      return {};
    case parsed_options::form::help:
      return {answered(write_all(out, usage), err), {}};
    case parsed_options::form::version:
      return {answered(write_all(out, version), err), {}};
    case parsed_options::form::passwords:
      // The status stays unset, as the order is still to be carried out.
      return {{}, parsed.order};
    case parsed_options::form::refused:
      // The refusal is written after the switch.
      break;
  }
  // With a value refused, such as --count=0, the message already gives the accepted range, so the
  // hint is left out.
  if (parsed.hint) {
    write_line(err, {"snorkelbun: ", parsed.refusal, "\n",
                     "Try 'snorkelbun --help' for more information."});
  } else {
    write_line(err, {"snorkelbun: ", parsed.refusal});
  }
  return {2, {}};
}
