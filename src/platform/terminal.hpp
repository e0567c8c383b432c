// terminal.hpp — the console the dialogue talks through: printed texts, prompted reads, hints.
#pragma once

#include <initializer_list>
#include <istream>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>

// The three streams of the console. The program wires stdin, stdout and stderr; tests wire
// string streams.
struct terminal {
  std::istream& in;
  std::ostream& out;
  std::ostream& err;
};

// Writes `text` and one line feed to the output. Output is buffered; the next prompt makes it
// visible.
void print_text(terminal& tty, std::string_view text);

// Writes the pieces one after another as one printed text, followed by one line feed.
void print_text(terminal& tty, std::initializer_list<std::string_view> pieces);

// Writes `prompt` unchanged, makes it visible at once, then reads one line and returns it
// without its line feed; nothing else is trimmed, so a carriage return stays part of the line.
// A last line without a line feed counts as a line. Returns nothing at the end of input, after
// a read error, and when the output can no longer be written: in each case the dialogue is
// over.
std::optional<std::string> prompted_read(terminal& tty, std::string_view prompt);

// Writes one line to the error stream: a short word on why an answer was not taken.
void print_hint(terminal& tty, std::string_view hint);

// True once writing to the output has failed (a closed pipe, a full disk).
bool output_failed(const terminal& tty);
