// shuffle.hpp — putting a list of one-byte elements into a uniformly random order.
#pragma once

#include <span>

#include "random/random_source.hpp"

// Puts the elements into a uniformly random order, in place (Fisher-Yates): every order is
// equally likely, and each element moves as one piece.
void shuffle(std::span<char> elements, random_source& random);
