// run_on_console.hpp — a front end run on the console over the standard descriptors, and how it
// ended told as one line on the error stream and an exit status.
#pragma once

#include <cstring>
#include <exception>
#include <initializer_list>
#include <new>
#include <optional>
#include <string_view>

#include "console/console.hpp"
#include "console/descriptor_io.hpp"

// Each is followed on the error stream by the reason, the system's message for the error.
inline constexpr std::string_view cannot_read_input = "snorkelbun: cannot read standard input: ";
inline constexpr std::string_view cannot_write_output =
    "snorkelbun: cannot write standard output: ";

// Why a front end stops before its end: the line said on the error stream, in two pieces.
struct failure {
  std::string_view text;
  std::string_view reason = {};
};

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

// Makes the console over `fds` with `limits`, runs `body(console&)` on it, which returns the
// failure that stopped it early, if one did, and returns the exit status: 0 when the body ended
// without one and every read and write succeeded; otherwise 1, with one line on the error stream
// that says why: the body's failure, "snorkelbun: out of memory", the message of another exception
// (the random source's, say), or the read or write error with the system's reason. The console is
// made inside the handlers, so that its first buffer failing is told like any later allocation.
template <class Body>
int run_on_console(descriptors fds, Body&& body, const console_limits& limits = {}) {
  std::optional<console> io;
  try {
    io.emplace(fds, limits);
    if (const std::optional<failure> early = body(*io)) {
      return stop_with_line(io, fds.err, {early->text, early->reason});
    }
    io->flush();
  } catch (const std::bad_alloc&) {
    return stop_with_line(io, fds.err, {"snorkelbun: out of memory"});
  } catch (const std::exception& exception) {
    return stop_with_line(io, fds.err, {"snorkelbun: ", exception.what()});
  }
  if (const int error = io->read_error()) {
    return stop_with_line(io, fds.err, {cannot_read_input, std::strerror(error)});
  }
  if (const int error = io->write_error()) {
    return stop_with_line(io, fds.err, {cannot_write_output, std::strerror(error)});
  }
  return 0;
}
