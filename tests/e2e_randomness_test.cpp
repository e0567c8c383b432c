// e2e_randomness_test.cpp — the passwords of the whole program, drawn from the operating
// system's source, are uniform: each pool member as likely as any other, the word as likely on
// each position. Each check raises a false alarm about once in a billion runs; a draw that takes
// a byte modulo the pool size, or a shuffle that does, fails them by many standard deviations.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "support/chi_square.hpp"
#include "support/passwords.hpp"
#include "support/run_program.hpp"
#include "support/word_places.hpp"

namespace {

// The pools the passwords are drawn from, as a user sees them.
constexpr std::string_view letters = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ";
constexpr std::string_view numbers = "0123456789";
constexpr std::string_view symbols = "!#$%&()*+";

// Plays the games given by `answers`, one string of four answer lines each, and returns their
// passwords.
std::vector<std::string> passwords_of(const std::vector<std::string>& answers) {
  std::string input = "yes\n\n";
  for (std::size_t game = 0; game < answers.size(); ++game) {
    input += (game > 0 ? "\n" : "") + answers[game];
  }
  const program_result result = run_program(input);
  EXPECT_EQ(result.status, 0);
  EXPECT_EQ(result.err, "");
  std::vector<std::string> passwords;
  for (const std::string_view password : passwords_in(result.out)) {
    passwords.emplace_back(password);
  }
  EXPECT_EQ(passwords.size(), answers.size());
  return passwords;
}

// Two games of a million characters of each kind. With byte-modulo draws the letters would
// stand some 13, the digits some 12 and the symbols some 11 standard deviations past the limit.
TEST(randomness, every_pool_member_is_drawn_equally_often) {
  const std::vector<std::string> passwords =
      passwords_of({"1000000\n1000000\n1000000\nno\n", "1000000\n1000000\n1000000\nno\n"});
  const std::string_view pools[] = {letters, numbers, symbols};
  for (const std::string_view pool : pools) {
    SCOPED_TRACE(std::string(pool));
    std::vector<std::uint64_t> observed(pool.size());
    std::uint64_t drawn = 0;
    for (const std::string& password : passwords) {
      for (const char c : password) {
        const std::size_t index = pool.find(c);
        if (index != std::string_view::npos) {
          ++observed[index];
          ++drawn;
        }
      }
    }
    ASSERT_EQ(drawn, 2000000u) << "a million of each kind in each password";
    const std::vector<double> expected(pool.size(), static_cast<double>(drawn) / pool.size());
    EXPECT_LT(chi_square(observed, expected), chi_square_limit(pool.size() - 1));
  }
  for (const std::string& password : passwords) {
    EXPECT_EQ(password.size(), 3000000u) << "pool characters only";
  }
}

// Ten thousand games of 255 letters and a one-character word: the word lands on each of the 256
// places equally often. A byte-modulo shuffle would put the statistic some 16 standard
// deviations past the limit.
TEST(randomness, the_word_lands_on_every_place_equally_often) {
  constexpr std::size_t games = 10000;
  constexpr std::size_t places = 256;
  const std::vector<std::string> passwords =
      passwords_of(std::vector<std::string>(games, "255\n0\n0\n~\n"));
  expect_word_on_every_place_equally_often(passwords, '~', places);
}

}  // namespace
