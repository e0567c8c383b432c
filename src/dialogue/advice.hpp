// advice.hpp — the page of recommendations that the menu shows for the answer "i".
#pragma once

#include "console/console.hpp"

// Writes the eight recommendations and asks the continue prompt, whose answer, any line, is
// dropped. False when the input ends at the continue prompt.
bool show_advice(console& io);
