// make_password.hpp — the one operation of the generator: a password made from a word and counts.
#pragma once

#include <optional>
#include <string_view>

#include "generator/compose.hpp"
#include "generator/pool_set.hpp"
#include "generator/render_password.hpp"
#include "random/random_source.hpp"

// Draws the characters `wanted` from `pools` with `random`, shuffles them with `word` (when there
// is one) and renders the password, its pieces ready to be written in order. The random bytes
// it drew are wiped before it returns (random.forget_drawn()); those not drawn stay for the next
// password. The password keeps no view of `word`: once it is made, the word's memory can be
// wiped.
password make_password(std::optional<std::string_view> word, const counts& wanted,
                       const pool_set& pools, random_source& random);
