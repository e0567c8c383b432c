// descriptor_io.hpp — reading and writing a file descriptor as if it always blocked: one
// interface, with a POSIX file (descriptor_io_posix.cpp) and a Windows one
// (descriptor_io_windows.cpp) behind it.
#pragma once

#include <cstddef>
#include <initializer_list>
#include <span>
#include <string_view>

// The outcome of one read: how many bytes arrived (0 at the end of input), or the errno of the
// failure, with `bytes` then 0.
struct read_result {
  std::size_t bytes = 0;
  int error = 0;
};

// Reads at least one byte into `out`, or learns that the input has ended, or fails. A read cut
// short by a signal is tried again, and a descriptor with no data yet (O_NONBLOCK) is waited on
// until it has some, so that a non-blocking descriptor reads like a blocking one; its flags are
// left as they are. On Windows a file or a pipe is read byte for byte through its handle, with
// no translation of line ends, and a console as the UTF-16 it gives, handed on in UTF-8; there a
// line typed as Ctrl-Z and Enter, or a pipe whose writer has closed it, is the end of input.
read_result read_some(int fd, std::span<char> out);

// Reads as read_some does, but takes from the descriptor no byte past the first line feed, so
// that what follows the line is left to whoever reads the input next, as the shell's `read` and
// `head -n 1` leave it: a regular file is read a block at a time and sought back to just after
// the line feed (the bytes read past it are wiped from `out`), anything else (a pipe, a
// terminal, a socket), which cannot be sought, one byte at a time; on Windows a disk file as a
// regular file, a console as read_some reads it (a cooked console read ends with its line),
// anything else a byte at a time. Returns how many bytes of `out` are the input's, up to and
// with the line feed.
read_result read_within_line(int fd, std::span<char> out);

// Writes all of `bytes`: short writes are continued, interrupted ones tried again, and a full
// non-blocking descriptor is waited on. Returns 0, or the errno of the write that failed.
int write_all(int fd, std::string_view bytes);

// Writes the pieces and a line feed, stopping at the first that fails; returns 0 or its errno.
inline int write_line(int fd, std::initializer_list<std::string_view> pieces) {
  int error = 0;
  for (auto piece = pieces.begin(); error == 0 && piece != pieces.end(); ++piece) {
    error = write_all(fd, *piece);
  }
  return error != 0 ? error : write_all(fd, "\n");
}

// The most one write() to `fd` is handed by write_all_and_wipe: all of it for a regular file or
// /dev/null, which take what they are given without waiting for a reader; 4 KiB for anything
// else (a pipe, a terminal, a socket), so that while such a write blocks, at most that much of
// what the program has written is still in its memory. Each call asks fstat (and stat of
// /dev/null; on Windows the handle's type: a disk file and the null device take it whole): the
// caller asks once and keeps the answer for its descriptor.
std::size_t wiped_part_for(int fd);

// Writes all of `bytes` as write_all does, handing write() at most `part` bytes at a time
// (wiped_part_for), and wipes each part as soon as write() has taken it (after a failure, the
// rest too): while a secret waits for a slow reader, what the reader has already taken is no
// longer in the program's memory.
int write_all_and_wipe(int fd, std::span<char> bytes, std::size_t part);

// True when `fd` is a terminal that has hung up (its window was closed): there, a read fails
// with EIO or returns 0, whichever the race with the hang-up gives, and either means the end of
// the input. Always false on macOS, whose poll does not look at terminals, and on Windows, where
// closing the console's window ends the program.
bool hung_up(int fd);

// True when `fd` is a terminal (on Windows, a console), where a person types the input.
bool is_terminal(int fd);

// True where a carriage return right before a line feed belongs to the line's end, not to the
// line: on Windows, whose console ends each typed line with "\r\n" and whose programs end the
// lines they write so. Elsewhere a carriage return is part of the line, as typed.
extern const bool carriage_return_ends_lines;
