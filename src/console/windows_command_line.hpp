// windows_command_line.hpp — a Windows command line split into its arguments, as the C runtime
// splits it for argv.
#pragma once

#include <cstddef>
#include <span>
#include <string_view>

// The longest command line Windows passes a program, in UTF-16 units.
inline constexpr std::size_t longest_command_line = 32767;

// Splits `line` (the whole command line, the program's name first) into the arguments after the
// name, by the C runtime's rules: blanks and tabs part arguments, except between double quotes;
// 2n backslashes before a double quote stand for n backslashes and the quote starts or ends a
// quoted part, 2n + 1 stand for n backslashes and a quote of the argument's own; "" within a
// quoted part is a quote of the argument's own; backslashes before anything else stand for
// themselves. The name itself ends at the first blank or tab, or, when it starts with a double
// quote, at the next one, with no backslash rule. Each argument is written to `text` in UTF-8
// with a NUL after it and pointed to from `arguments`, in order; returns how many there are.
// `text` takes three bytes a unit of `line` and `arguments` one pointer for every two units,
// and more than that is left out.
std::size_t split_command_line(std::wstring_view line, std::span<char> text,
                               std::span<char*> arguments);
