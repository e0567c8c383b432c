// render_password.cpp — the password text, built element by element.
#include "generator/render_password.hpp"

#include <algorithm>
#include <cstddef>
#include <span>
#include <string_view>
#include <utility>

#include "text/escape.hpp"

namespace {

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

namespace {

// The members the elements stand for, the word marker at `word_at` left out, one after another
// in a block of exactly their size; `spelled_before` is set to the size of those before it. Each
// byte goes through a general register, as compose's draws do, so that no vector copy of the
// characters is built on the stack.
secret_bytes spell(std::string_view elements, std::size_t word_at,
                   std::span<const std::string_view> spelled, std::size_t& spelled_before) {
  const auto member = [&](std::size_t at) {
    return spelled[static_cast<unsigned char>(elements[at]) - 1u];
  };
  std::size_t size = 0;
  spelled_before = 0;
  for (std::size_t at = 0; at < elements.size(); ++at) {
    if (at == word_at) {
      spelled_before = size;
    } else {
      size += member(at).size();
    }
  }
  if (word_at >= elements.size()) {
    spelled_before = size;
  }
  secret_bytes text(size);
  char* out = text.data();
  for (std::size_t at = 0; at < elements.size(); ++at) {
    if (at == word_at) {
      continue;
    }
    for (char byte : member(at)) {
      __asm__("" : "+r"(byte));
      *out++ = byte;
    }
  }
  return text;
}

}  // namespace

password::password(element_list characters) : drawn_(std::move(characters.elements)) {
  const std::string_view elements(drawn_.data(), drawn_.size());
  const std::size_t word_at =
      characters.word ? std::min(elements.find(word_marker), elements.size()) : elements.size();
  if (word_at < elements.size()) {
    word_ = render_word(*characters.word);
  }
  if (characters.spelled.empty()) {
    before_end_ = word_at;
    after_begin_ = std::min(word_at + 1, elements.size());
    return;
  }
  secret_bytes text = spell(elements, word_at, characters.spelled, before_end_);
  after_begin_ = before_end_;
  // The element list is freed here, wiped, the characters it spelled taking its place.
  drawn_ = std::move(text);
}
