// e2e_password_form_randomness_test.cpp — the command line's passwords, drawn from the operating
// system's source, are as uniform as the dialogue's: each pool member as likely as any other,
// the word as likely on each place, each kind of character on each position as often as its
// count says, and each password drawn afresh; and so are the pools the characters' options
// leave. Each check raises a false alarm about once in a billion runs.
#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "support/chi_square.hpp"
#include "support/passwords.hpp"
#include "support/run_program.hpp"
#include "support/word_places.hpp"

namespace {

constexpr std::string_view letters = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ";
constexpr std::string_view numbers = "0123456789";
constexpr std::string_view symbols = "!#$%&()*+";

// The passwords the program writes for `arguments`, with `word` as its input.
std::vector<std::string> passwords_for(const std::vector<std::string>& arguments,
                                       const std::string& word = {}) {
  run_options options;
  options.arguments = arguments;
  const program_result result = run_program(word + "\n", options);
  EXPECT_EQ(result.status, 0);
  EXPECT_EQ(result.err, "");
  std::vector<std::string> passwords;
  std::size_t start = 0;
  for (std::size_t end = result.out.find('\n'); end != std::string::npos;
       end = result.out.find('\n', start)) {
    passwords.push_back(result.out.substr(start, end - start));
    start = end + 1;
  }
  return passwords;
}

// Two passwords of a million characters of each kind.
TEST(password_form_randomness, every_pool_member_is_drawn_equally_often) {
  const std::vector<std::string> passwords =
      passwords_for({"-l1000000", "-s1000000", "-n1000000", "--count=2"});
  ASSERT_EQ(passwords.size(), 2u);
  for (const std::string_view pool : {letters, numbers, symbols}) {
    SCOPED_TRACE(std::string(pool));
    std::vector<std::uint64_t> observed(pool.size());
    for (const std::string& password : passwords) {
      for (const char c : password) {
        const std::size_t index = pool.find(c);
        if (index != std::string_view::npos) {
          ++observed[index];
        }
      }
    }
    const std::vector<double> expected(pool.size(), 2000000.0 / pool.size());
    EXPECT_LT(chi_square(observed, expected), chi_square_limit(pool.size() - 1));
  }
}

// Ten thousand passwords of 255 letters and a one-character word, in one run: the word lands on
// each of the 256 places equally often, and no two passwords are the same, as they would be
// if a password's draws were taken again for the next.
TEST(password_form_randomness, the_word_lands_on_every_place_equally_often) {
  constexpr std::size_t count = 10000;
  constexpr std::size_t places = 256;
  const std::vector<std::string> passwords =
      passwords_for({"-w", "-l", "255", "-c", std::to_string(count)}, "~");
  ASSERT_EQ(passwords.size(), count);
  expect_word_on_every_place_equally_often(passwords, '~', places);
  EXPECT_EQ(std::set<std::string>(passwords.begin(), passwords.end()).size(), count);
}

// Twenty thousand passwords of 2 letters, 3 symbols, 4 digits and a word: on each of the ten
// positions the four kinds stand 2, 3, 4 and 1 times in ten, as every order being equally
// likely makes them; a shuffle that leaves the list's first order partly in place (the word
// first, then letters, digits and symbols) would not.
TEST(password_form_randomness, each_kind_stands_on_each_position_as_often_as_its_count) {
  constexpr std::size_t count = 20000;
  const std::vector<std::string> passwords =
      passwords_for({"-w", "-l2", "-s3", "-n4", "--count", std::to_string(count)}, "~");
  ASSERT_EQ(passwords.size(), count);
  constexpr std::size_t positions = 10;
  const std::vector<double> expected = {0.2 * count, 0.3 * count, 0.4 * count, 0.1 * count};
  for (std::size_t position = 0; position < positions; ++position) {
    SCOPED_TRACE(position);
    std::vector<std::uint64_t> observed(4);
    for (const std::string& password : passwords) {
      ASSERT_EQ(password.size(), positions);
      const char c = password[position];
      const std::size_t kind = letters.find(c) != std::string_view::npos   ? 0
                               : symbols.find(c) != std::string_view::npos ? 1
                               : numbers.find(c) != std::string_view::npos ? 2
                                                                           : 3;
      ++observed[kind];
    }
    EXPECT_LT(chi_square(observed, expected), chi_square_limit(3));
  }
}

// The pools the options leave, each drawn exactly uniformly: on each position of the password
// every character of every pool stands as often as its kind's share of the length, split evenly
// over its pool (a chi-square over all the characters at once, which a kind out of its share
// or a member drawn more often than another fails), and over all positions each pool's members
// come up equally often. The set safe in a URL without the look-alikes, 100,000 passwords as
// long as the fixed pools' benchmark; and symbols of other scripts, which the program spells out.
TEST(password_form_randomness, the_pools_the_options_leave_are_drawn_uniformly_on_every_position) {
  const struct {
    std::vector<std::string> arguments;
    std::string pools[3];  // letters, symbols, digits
    std::size_t counts[3];
    std::size_t passwords;
  } cases[] = {
      {{"-l8", "-s4", "-n4", "--symbol-set=-_.~", "--no-look-alikes", "-c", "100000"},
       {"abcdefghijkmnpqrstuvwxyzABCDEFGHJKLMNPQRSTUVWXYZ", "-_.~", "23456789"},
       {8, 4, 4},
       100000},
      {{"-l2", "-s6", "-n2", "--symbol-set=\xe2\x82\xac\xc2\xa3\xc2\xa5\xf0\x9f\x90\x8d-", "-c",
        "50000"},
       {std::string(letters), "\xe2\x82\xac\xc2\xa3\xc2\xa5\xf0\x9f\x90\x8d-",
        std::string(numbers)},
       {2, 6, 2},
       50000},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.arguments[3]);
    // Every character of every pool, its kind and its expected share of one position.
    std::map<std::string, std::size_t> index_of;
    std::vector<double> share;
    std::vector<std::size_t> kind_of;
    const std::size_t length = c.counts[0] + c.counts[1] + c.counts[2];
    for (std::size_t k = 0; k < 3; ++k) {
      const std::vector<std::string> members = characters_of(c.pools[k]);
      for (const std::string& member : members) {
        index_of[member] = share.size();
        share.push_back(static_cast<double>(c.counts[k]) / static_cast<double>(length) /
                        static_cast<double>(members.size()));
        kind_of.push_back(k);
      }
    }
    const std::vector<std::string> passwords = passwords_for(c.arguments);
    ASSERT_EQ(passwords.size(), c.passwords);
    std::vector<std::vector<std::uint64_t>> at_position(length,
                                                        std::vector<std::uint64_t>(share.size()));
    for (const std::string& password : passwords) {
      const std::vector<std::string> characters = characters_of(password);
      ASSERT_EQ(characters.size(), length) << password;
      for (std::size_t position = 0; position < length; ++position) {
        const auto found = index_of.find(characters[position]);
        ASSERT_NE(found, index_of.end()) << password;
        ++at_position[position][found->second];
      }
    }
    const auto total = static_cast<double>(c.passwords);
    std::vector<double> expected;
    for (const double s : share) {
      expected.push_back(s * total);
    }
    for (std::size_t position = 0; position < length; ++position) {
      SCOPED_TRACE(position);
      EXPECT_LT(chi_square(at_position[position], expected), chi_square_limit(share.size() - 1));
    }
    for (std::size_t k = 0; k < 3; ++k) {
      SCOPED_TRACE(c.pools[k]);
      std::vector<std::uint64_t> observed;
      for (std::size_t i = 0; i < share.size(); ++i) {
        if (kind_of[i] == k) {
          std::uint64_t sum = 0;
          for (const std::vector<std::uint64_t>& counts : at_position) {
            sum += counts[i];
          }
          observed.push_back(sum);
        }
      }
      const double each =
          total * static_cast<double>(c.counts[k]) / static_cast<double>(observed.size());
      EXPECT_LT(chi_square(observed, std::vector<double>(observed.size(), each)),
                chi_square_limit(observed.size() - 1));
    }
  }
}

}  // namespace
