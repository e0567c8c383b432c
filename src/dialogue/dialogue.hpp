// dialogue.hpp — the frame around the passwords: opening sequence, consent gate, menu, cycle.
#pragma once

#include "console/console.hpp"
#include "random/random_source.hpp"

// The consent gate: asks the consent question until the answer is "yes" in any mix of ASCII
// case, and writes nothing between two askings. False when the input ends first.
bool check(console& io);

// The after-password menu: asks until the answer is empty, or is "i" or "I", which shows the
// advice page first; then returns true so that the next game begins. Any other answer brings
// the question again with nothing else written. False when the input ends first.
bool lastcheck(console& io);

// Makes the console over `fds` and the random source over `fill` ready, runs the opening
// sequence once and then games and menus without end. There is no quit answer: the dialogue
// ends only when the input ends (status 0), the input cannot be read (status 1, "snorkelbun:
// cannot read standard input:" and the reason on the error stream), the output can no longer be
// written (status 1, "snorkelbun: cannot write standard output:" and the reason), memory runs
// out, from the console's first buffer on (status 1, "snorkelbun: out of memory"), or the random
// source fails (status 1, the reason on the error stream). Returns that exit status.
int run_dialogue(descriptors fds, random_source::filler fill);
