// game.hpp — one game: the four questions and the password shown.
#pragma once

#include "console/console.hpp"
#include "random/random_source.hpp"

// Plays one game on `io`: asks for the number of letters, symbols and digits and for a word,
// makes the password from them, drawing from the fixed pools with `random` (make_password), and
// prints the announcement with the password and the farewell notice. An answer that is no
// count, or a count above max_count, gets a hint on the error stream and the same question
// again; so does a word that is not valid UTF-8. Returns false, having drawn and shown nothing,
// when the input ends (or the output fails) before the last answer; true once the farewell
// notice is written.
bool game(console& io, random_source& random);
