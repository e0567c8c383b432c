// word_places.hpp — the check that a one-character word lands on every place equally often.
#pragma once

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "support/chi_square.hpp"

// Each of `passwords` is `places` characters long and holds the word `word` once; over all of
// them, the word's place passes the chi-square check against every place equally often.
inline void expect_word_on_every_place_equally_often(const std::vector<std::string>& passwords,
                                                     char word, std::size_t places) {
  std::vector<std::uint64_t> observed(places);
  for (const std::string& password : passwords) {
    ASSERT_EQ(password.size(), places);
    const std::size_t at = password.find(word);
    ASSERT_NE(at, std::string::npos);
    ++observed[at];
  }
  const std::vector<double> expected(places, static_cast<double>(passwords.size()) / places);
  EXPECT_LT(chi_square(observed, expected), chi_square_limit(places - 1));
}
