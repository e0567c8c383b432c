// password_form.hpp — the passwords of the command line, one a line, for scripts.
#pragma once

#include "command_line/options.hpp"
#include "console/console.hpp"
#include "random/random_source.hpp"

// Writes `order.count` passwords to `fds.out`, each on a line of its own and drawn afresh from
// the random source over `fill` out of the order's pools, as the dialogue would show them between
// its arrows. With `order.word` the word is the first line of `fds.in`, taken as it stands but for
// a carriage return that ends it, and nothing after that line is taken from `fds.in`; on a
// terminal "Word: " is written to that terminal first (prompt_terminal, `fds.err` when it cannot
// be) and the typed line is not echoed. Every password holds the same word, each at its own random
// place. The word and each password live in the console's secret buffers, each password wiped
// once written and the word once the last is.
//
// Returns 0 once every password is written; otherwise 1, with one line on `fds.err` that begins
// "snorkelbun: " and says why: the input ended or could not be read before the word, the word
// is not UTF-8 or longer than 16 MiB, the word shows as nothing while every count is 0 (the
// password would be empty, and nothing is written), the output could not be written, memory
// ran out, or the random source failed.
int write_passwords(const password_order& order, descriptors fds, random_source::filler fill);
