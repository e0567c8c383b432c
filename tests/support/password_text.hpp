// password_text.hpp — a password's pieces joined into one text, for the tests and the fuzzer.
#pragma once

#include <initializer_list>
#include <span>
#include <string>
#include <utility>

#include "generator/render_password.hpp"

// The password of `characters` as one text: its pieces joined in the order the program writes
// them.
inline std::string password_text(element_list characters) {
  password pieces(std::move(characters));
  std::string out;
  for (const std::span<const char> piece : {pieces.before(), pieces.word(), pieces.after()}) {
    out.append(piece.begin(), piece.end());
  }
  return out;
}
