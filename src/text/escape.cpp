// escape.cpp — a text escaped into a string of its own, for messages.
#include "text/escape.hpp"

std::string escape_text(std::string_view text) {
  std::string out;
  append_escaped(out, text);
  return out;
}
