// arguments.hpp — the program's command-line arguments as UTF-8, whatever form the system hands
// them in: one interface, with a POSIX file (arguments_posix.cpp) and a Windows one
// (arguments_windows.cpp) behind it.
#pragma once

#include <span>

// The arguments after the program's name, as main() received them in `argc` and `argv`. On
// Linux and macOS those bytes themselves. On Windows, where argv holds them in the ANSI code page
// (a character outside it arrives as '?' or a look-alike), they are taken from the command line
// as Windows keeps it, in UTF-16, split as the C runtime splits it (split_command_line) and
// turned into UTF-8, so that a word in any script reaches the program unchanged; the strings
// live as long as the program.
std::span<char* const> command_line_arguments(int argc, char** argv);
