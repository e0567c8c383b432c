// render_password.hpp — turning the shuffled element list into the password text.
#pragma once

#include <cstddef>
#include <span>
#include <string_view>

#include "generator/compose.hpp"
#include "secrets/locked_pages.hpp"

// The password text of a shuffled element list, in three pieces to be written one after another
// without joining them first: the pool characters before the word, what the word contributes,
// and the pool characters after it (all of them in `before` when there is no word). It owns the
// drawn characters and the rendered word, and keeps no view of the word it was rendered from;
// the pieces are spans of what it owns, writable so that the console can wipe each piece once it
// has taken it.
//
// Every element is written in its quoted list form, with every "[", "'", "]", "," and blank then
// removed. A pool character stands as itself. The word contributes one piece at its place: its
// blanks, commas and square brackets vanish, its apostrophes vanish (the piece then standing
// between double quote marks) or, when it also holds a double quote mark, each turn into a
// backslash, and the rest is escaped as append_escaped (text/escape.hpp) has it, so the password
// text is always valid UTF-8 and never holds a control character.
//
// When each element is its own character (the list's `spelled` is empty), the pieces around the
// word are the element list itself, which the password takes over: nothing is copied. Otherwise
// the characters the elements stand for are written out into a block of exactly their size, and
// the list is wiped and freed.
class password {
 public:
  explicit password(element_list characters);

  std::span<char> before() { return std::span<char>(drawn_).first(before_end_); }
  std::span<char> word() { return word_; }
  std::span<char> after() { return std::span<char>(drawn_).subspan(after_begin_); }

 private:
  // The drawn characters: drawn_[0, before_end_) stand before the word, drawn_[after_begin_,
  // end) after it; between the two, the word marker of a list that is its own text.
  secret_bytes drawn_;
  std::size_t before_end_ = 0;
  std::size_t after_begin_ = 0;
  secret_bytes word_;
};

// What one word contributes to the password text, by the rules above, in locked pages, of
// exactly its size.
secret_bytes render_word(std::string_view word);
