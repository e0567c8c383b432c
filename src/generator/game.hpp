// game.hpp — one game: the four questions, the draws and shuffle, and the password shown.
#pragma once

#include <cstdint>

#include "console/console.hpp"
#include "random/random_source.hpp"

// The largest count a count question accepts; a larger one is refused like a non-count.
inline constexpr std::int64_t max_count = 1'000'000;

// Plays one game on `io`: asks for the number of letters, symbols and digits and for a word,
// draws the characters from `random`, shuffles them with the word and prints the announcement
// with the password and the farewell notice. An answer that is no count, or a count above
// max_count, gets a hint on the error stream and the same question again; so does a word that
// is not valid UTF-8. Returns false, having drawn and shown nothing, when the input ends (or the
// output fails) before the last answer; true once the farewell notice is written.
bool game(console& io, random_source& random);
