// make_password.cpp — a password: the element list composed, shuffled and rendered.
#include "generator/make_password.hpp"

#include <utility>

#include "random/shuffle.hpp"

password make_password(std::optional<std::string_view> word, const counts& wanted,
                       const pool_set& pools, random_source& random) {
  element_list characters = compose(word, wanted, pools, random);
  shuffle(characters.elements, random);
  random.forget_drawn();
  return password(std::move(characters));
}
