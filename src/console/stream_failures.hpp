// stream_failures.hpp — the line that says a run failed: the starts of a failed stream's, and
// writing it.
#pragma once

#include <initializer_list>
#include <optional>
#include <string_view>

#include "console/console.hpp"
#include "console/descriptor_io.hpp"

// Each is followed on the error stream by the reason, the system's message for the error.
inline constexpr std::string_view cannot_read_input = "snorkelbun: cannot read standard input: ";
inline constexpr std::string_view cannot_write_output =
    "snorkelbun: cannot write standard output: ";

// Writes the line `why` on the error stream after what the output buffer holds, through the
// console when there is one; before there is (its first buffer could not be had), straight to
// the descriptor `err`. Returns 1, the status of a run that failed. Nothing here allocates, so
// that running out of memory can still be told.
inline int stop_with_line(std::optional<console>& io, int err,
                          std::initializer_list<std::string_view> why) {
  if (io) {
    io->flush();
    io->print_error(why);
  } else {
    write_line(err, why);
  }
  return 1;
}
