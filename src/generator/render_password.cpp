// render_password.cpp — the password text, built element by element.
#include "generator/render_password.hpp"

#include <algorithm>
#include <cstddef>
#include <string>
#include <utility>

#include "text/unicode.hpp"
#include "text/utf8.hpp"

namespace {

bool is_printable(char32_t cp) {
  return cp == U' ' || !unicode::is_other_or_separator(cp);
}

// The rendering writes through one of two sinks: the first counts the bytes, so that the
// second can append them to a vector reserved at its final size, which is then never grown.
struct byte_counter {
  std::size_t size = 0;
  void push_back(char) { ++size; }
  void append(std::string_view bytes) { size += bytes.size(); }
};
struct byte_appender {
  secret_bytes& out;
  void push_back(char c) { out.push_back(c); }
  void append(std::string_view bytes) { out.insert(out.end(), bytes.begin(), bytes.end()); }
};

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

// The written form of one code point that is neither a quote mark nor removed.
template <class Sink>
void append_code_point(Sink& out, std::string_view bytes, char32_t cp) {
  switch (cp) {
    case U'\\':
      out.append("\\\\");
      return;
    case U'\t':
      out.append("\\t");
      return;
    case U'\n':
      out.append("\\n");
      return;
    case U'\r':
      out.append("\\r");
      return;
    default:
      break;
  }
  if (is_printable(cp)) {
    out.append(bytes);
  } else if (cp <= 0xFF) {
    append_escape(out, 'x', cp, 2);
  } else if (cp <= 0xFFFF) {
    append_escape(out, 'u', cp, 4);
  } else {
    append_escape(out, 'U', cp, 8);
  }
}

// Appends `text` with every character escaped as the password's word has it and none removed.
template <class Sink>
void append_escaped(Sink& out, std::string_view text) {
  for (std::size_t at = 0; at < text.size();) {
    const utf8::decoded step = utf8::decode(text.substr(at));
    const std::string_view bytes = text.substr(at, step.length);
    at += step.length;
    if (step.valid) {
      append_code_point(out, bytes, step.cp);
    } else {
      append_escape(out, 'u', 0xDC00 + step.cp, 4);
    }
  }
}

// Follows from writing the word in its quoted form and then removing the five characters: the
// quote mark is the double quote mark only for a word with apostrophes and no double quote
// mark, and it survives the removal; an apostrophe quote mark does not. Inside, an apostrophe is
// either written bare (and removed) or, when the quote mark is the apostrophe, as \' (of which
// the backslash survives). The five are ASCII, so the runs between them are whole code points
// and bytes that are not UTF-8, escaped as they come.
template <class Sink>
void append_word(Sink& out, std::string_view word) {
  const bool has_apostrophe = word.find('\'') != std::string_view::npos;
  const bool has_double_quote = word.find('"') != std::string_view::npos;
  const bool double_quoted = has_apostrophe && !has_double_quote;
  if (double_quoted) {
    out.push_back('"');
  }
  for (std::size_t at = 0; at < word.size();) {
    const std::size_t removed = std::min(word.find_first_of(" ,[]'", at), word.size());
    append_escaped(out, word.substr(at, removed - at));
    if (removed < word.size() && word[removed] == '\'' && !double_quoted) {
      out.push_back('\\');
    }
    at = removed + 1;
  }
  if (double_quoted) {
    out.push_back('"');
  }
}

}  // namespace

secret_bytes render_word(std::string_view word) {
  byte_counter counter;
  append_word(counter, word);
  secret_bytes out;
  out.reserve(counter.size);
  byte_appender appender{out};
  append_word(appender, word);
  return out;
}

std::string escape_text(std::string_view text) {
  std::string out;
  append_escaped(out, text);
  return out;
}

password::password(element_list characters)
    : elements_(std::move(characters.elements)), word_at_(elements_.size()) {
  if (characters.word) {
    const std::string_view elements(elements_.data(), elements_.size());
    word_at_ = std::min(elements.find(word_marker), elements.size());
    if (word_at_ < elements.size()) {
      word_ = render_word(*characters.word);
    }
  }
}
