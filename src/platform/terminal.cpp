// terminal.cpp — printed texts, prompted reads and hints over the console's streams.
#include "platform/terminal.hpp"

void print_text(terminal& tty, std::initializer_list<std::string_view> pieces) {
  for (const std::string_view piece : pieces) {
    tty.out.write(piece.data(), static_cast<std::streamsize>(piece.size()));
  }
  tty.out.put('\n');
}

void print_text(terminal& tty, std::string_view text) {
  print_text(tty, {text});
}

std::optional<std::string> prompted_read(terminal& tty, std::string_view prompt) {
  tty.out.write(prompt.data(), static_cast<std::streamsize>(prompt.size()));
  tty.out.flush();
  if (!tty.out) {
    return std::nullopt;
  }
  std::string line;
  // getline fails only when it extracted nothing before the end of input, or on a read error;
  // a last line without a line feed sets only eofbit and is returned like any other.
  if (!std::getline(tty.in, line)) {
    return std::nullopt;
  }
  return line;
}

void print_hint(terminal& tty, std::string_view hint) {
  tty.err.write(hint.data(), static_cast<std::streamsize>(hint.size()));
  tty.err.put('\n');
  tty.err.flush();
}

bool output_failed(const terminal& tty) {
  return tty.out.fail();
}
