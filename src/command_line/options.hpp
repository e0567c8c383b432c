// options.hpp — the one reading of the command line: which form it asks for, and with what.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>

#include "command_line/chosen_pools.hpp"
#include "generator/kinds.hpp"

// What the password form is asked for: how many characters of each kind, whether a word is read
// from standard input, how many passwords, and the pools they draw from: the fixed ones unless
// the options choose others.
struct password_order {
  counts wanted{};
  bool word = false;
  std::int64_t count = 1;
  std::optional<chosen_pools> pools;
};

// The most passwords one run writes.
inline constexpr std::int64_t max_password_count = 1'000'000'000;

struct parsed_options {
  enum class form {
    dialogue,   // no argument, or `--` alone
    help,       // --help or -h
    version,    // --version
    passwords,  // the counts, --word, --count and the characters' options: `order`
    refused,    // a usage error: `refusal`
  };
  form kind = form::dialogue;
  password_order order;
  // Why the arguments are refused, one line without the program's name; any argument in it is
  // shown as typed, its control characters and bytes that are not UTF-8 escaped as the
  // password's word has them, so that nothing in it acts on a terminal.
  std::string refusal;
  // Whether the refusal is followed by the hint to --help: not after a value that is refused, nor
  // after characters that cannot be drawn, which the line says all about.
  bool hint = true;
};

// Reads the arguments (argv without the program's name) by the conventions of getopt_long:
// --letters=N, --letters N, an unambiguous abbreviation such as --let, -lN, -l N, short options
// bundled (-wl8), the last of a repeated option taken, and `--` ending the options, after which
// every argument is an operand. The program takes no operand; as getopt_long leaves operands to
// the end, one is refused only once every option is read. The options are read in order, and
// the first --help (-h) or --version ends the reading, answered whatever follows it; an option
// refused before it is a usage error. The counts follow the dialogue's count rule, each from 0 to
// max_count, --count from 1 to max_password_count; --symbol-set is checked by refuse_symbol_set
// and --exclude must be UTF-8. Once all is read, a password form whose counts are all 0 and which
// reads no word is refused, since its password would be empty, and so is a count above 0 whose
// kind has no character left (chosen_pools).
parsed_options parse_options(std::span<char* const> arguments);
