// render_password.hpp — turning the shuffled element list into the password text.
#pragma once

#include <string>
#include <string_view>

#include "generator/compose.hpp"
#include "secrets/locked_pages.hpp"

// The password text of `characters`, in three pieces to be written one after another without
// joining them first: the pool characters before the word, what the word contributes, and the
// pool characters after it (all of them in `before` when there is no word). The views point into
// `characters`.
//
// Every element is written in its quoted list form, with every "[", "'", "]", "," and blank then
// removed. A pool character stands as itself. The word contributes one piece at its place: its
// blanks, commas and square brackets vanish, backslashes are doubled, tab, line feed and carriage
// return show as \t, \n and \r, every other character outside the printable categories (C and
// Z, the blank excepted) shows as \xhh, \uhhhh or \Uhhhhhhhh, and its apostrophes vanish (the
// piece then standing between double quote marks) or, when it also holds a double quote mark,
// each turn into a backslash. A byte that is not part of well-formed UTF-8 shows as \udcXX, the
// escape of the surrogate that stands for it, so the password text is always valid UTF-8 and
// never holds a control character.
struct password_pieces {
  std::string_view before;
  secret_bytes word;
  std::string_view after;
};
password_pieces render_password(const element_list& characters);

// The pieces of render_password joined into one text, for the tests and the fuzzer that check
// them; the program writes the pieces themselves.
std::string password_text(const element_list& characters);

// What one word contributes to the password text, by the rules above, in locked pages, of
// exactly its size.
secret_bytes render_word(std::string_view word);
