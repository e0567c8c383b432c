// stream_failures.hpp — the start of the line that says a standard stream failed.
#pragma once

#include <string_view>

// Each is followed on the error stream by the reason, the system's message for the error.
inline constexpr std::string_view cannot_read_input = "snorkelbun: cannot read standard input: ";
inline constexpr std::string_view cannot_write_output =
    "snorkelbun: cannot write standard output: ";
