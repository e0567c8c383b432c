// escape.hpp — text shown so that nothing in it can act on a terminal: what is invisible escaped.
#pragma once

#include <string>
#include <string_view>

#include "text/unicode.hpp"
#include "text/utf8.hpp"

namespace text_escape_detail {

// Appends backslash, `kind` and the value in `width` lower-case hexadecimal digits.
template <class Sink>
void append_escape(Sink& out, char kind, char32_t value, int width) {
  static constexpr char hex[] = "0123456789abcdef";
  out.push_back('\\');
  out.push_back(kind);
  for (int shift = 4 * (width - 1); shift >= 0; shift -= 4) {
    out.push_back(hex[(value >> shift) & 0xF]);
  }
}

}  // namespace text_escape_detail

// True for a character that shows as itself: every one outside the categories C and Z, and the
// blank.
inline bool is_printable(char32_t cp) {
  return cp == U' ' || !unicode::is_other_or_separator(cp);
}

// Appends `text` to `out` (anything with push_back(char) and append(std::string_view)) with every
// character kept: backslashes doubled, tab, line feed and carriage return shown as \t, \n and \r,
// every other character that is not printable as \xhh, \uhhhh or \Uhhhhhhhh by its value, and a
// byte that is not part of well-formed UTF-8 as \xhh by the byte's own value.
template <class Sink>
void append_escaped(Sink& out, std::string_view text) {
  using text_escape_detail::append_escape;
  for (std::size_t at = 0; at < text.size();) {
    const utf8::decoded step = utf8::decode(text.substr(at));
    const std::string_view bytes = text.substr(at, step.length);
    at += step.length;
    const char32_t cp = step.cp;
    if (cp == U'\\') {
      out.append("\\\\");
    } else if (cp == U'\t') {
      out.append("\\t");
    } else if (cp == U'\n') {
      out.append("\\n");
    } else if (cp == U'\r') {
      out.append("\\r");
    } else if (step.valid && is_printable(cp)) {
      out.append(bytes);
    } else if (cp <= 0xFF) {
      // A byte that is not UTF-8 decodes as its own value, which is below 0x100.
      append_escape(out, 'x', cp, 2);
    } else if (cp <= 0xFFFF) {
      append_escape(out, 'u', cp, 4);
    } else {
      append_escape(out, 'U', cp, 8);
    }
  }
}

// `text` escaped as append_escaped has it, to be echoed in a message.
std::string escape_text(std::string_view text);
