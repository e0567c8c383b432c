// compose_test.cpp — the element list of a game: its order before the shuffle, uniformity, and
// no draw left on the stack.
#include "generator/compose.hpp"

#if !defined(_WIN32)
#include <pthread.h>
#include <sys/mman.h>
#endif

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <unordered_set>
#include <utility>
#include <vector>

#include "generator/kinds.hpp"
#include "random/os_random.hpp"
#include "random/shuffle.hpp"
#include "support/chi_square.hpp"
#include "support/scripted_random.hpp"
#include "support/text_of.hpp"

namespace {

TEST(compose, puts_the_word_first_then_letters_digits_and_symbols) {
  const struct {
    std::optional<std::string_view> word;
    counts wanted;
    std::string expected;
    const char* why;
  } cases[] = {
      {"w", counts{2, 1, 3}, std::string(1, word_marker) + "ZZ999+", "digits come before symbols"},
      {std::nullopt, counts{1, 1, 1}, "Z9+", "no marker without a word"},
      {"", {}, std::string(1, word_marker), "an empty word is still an element"},
      {std::nullopt, counts{-5, -1, 0}, "", "counts of 0 or less draw nothing"},
      {std::nullopt, counts{0, 2, -9223372036854775807}, "++",
       "a huge negative count draws nothing"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.why);
    random_source random = all_ones();
    element_list characters = compose(c.word, c.wanted, fixed_pools, random);
    EXPECT_EQ(text_of(characters.elements), c.expected);
    EXPECT_EQ(characters.word, c.word);
    shuffle(characters.elements, random);
    EXPECT_EQ(text_of(characters.elements), c.expected)
        << "the all-ones source leaves every element put";
  }
}

// The pools a run is given, worked out by hand from scripted bytes. Each kind's draws start a
// try of seven bytes of their own (letters, then digits, then symbols), and a try's draws beyond
// those wanted are dropped. A pool of two or four members draws the bits or the pairs of bits of
// its try, the first byte's most significant first, and rejects no try; a pool of three rejects a
// try of zeros (0 * 3^35 mod 2^56 is below 2^56 mod 3^35) and takes the next, of 0xFF bytes,
// whose draws are all 2; a pool of one member draws without a byte.
TEST(compose, draws_each_index_from_the_pool_it_is_given) {
  const std::vector<std::uint8_t> bits_and_pairs = {
      0b10100000, 0, 0, 0, 0, 0, 0,  // letters: 1 0 1
      0b01000000, 0, 0, 0, 0, 0, 0,  // digits: 0 1
      0b00011011, 0, 0, 0, 0, 0, 0,  // symbols: 0 1 2 3
  };
  std::vector<std::uint8_t> zeros_then_ones(14, 0xFF);
  std::fill_n(zeros_then_ones.begin(), 7, 0x00);
  const struct {
    pool_set pools;
    counts wanted;
    std::vector<std::uint8_t> bytes;
    std::string expected;
    const char* why;
  } cases[] = {
      {{{"xy", "-_.~", "78"}},
       counts{3, 4, 2},
       bits_and_pairs,
       "yxy78-_.~",
       "bits and pairs of bits, a try a kind"},
      {{{"abc", "", ""}}, counts{2, 0, 0}, zeros_then_ones, "cc", "a try of zeros rejected"},
      {{{"", "|", "5"}}, counts{0, 3, 2}, {}, "55|||", "pools of one member take no byte"},
      {{{"\x01\x02", "\x03\x04\x05\x06", "\x07\x08"}},
       counts{3, 4, 2},
       bits_and_pairs,
       "\x02\x01\x02\x07\x08\x03\x04\x05\x06",
       "a pool's bytes, whatever they stand for"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.why);
    random_source random = scripted(placed(0, c.bytes));
    const element_list characters = compose(std::nullopt, c.wanted, c.pools, random);
    EXPECT_EQ(text_of(characters.elements), c.expected);
    EXPECT_EQ(random(), marker) << "took the bytes of its tries and no more";
  }
}

// compose draws from the pools it is given and hands the element list the pools' spelling.
TEST(compose, draws_from_the_pools_given) {
  const std::string_view spelled[] = {"\xc3\xa9", "\xe2\x82\xac"};
  const pool_set pools{{"\x01", "\x02", ""}, spelled};
  random_source random = all_ones();
  element_list characters = compose("w", counts{3, 2, 0}, pools, random);
  std::string elements = text_of(characters.elements);
  std::sort(elements.begin(), elements.end());
  EXPECT_EQ(elements, std::string(1, word_marker) + "\x01\x01\x01\x02\x02");
  EXPECT_EQ(characters.spelled.data(), std::data(spelled));
  EXPECT_EQ(characters.spelled.size(), std::size(spelled));
}

// Each pool member is drawn with equal frequency from the operating system's source.
TEST(compose, draws_every_pool_member_uniformly) {
  random_source random(fill_from_os);
  const struct {
    std::string_view pool;
    counts wanted;
  } pools[] = {{letters, counts{52 * 4000, 0, 0}},
               {numbers, counts{0, 0, 10 * 20000}},
               {symbols, counts{0, 9 * 20000, 0}}};
  for (const auto& kind : pools) {
    SCOPED_TRACE(std::string(kind.pool));
    const element_list characters = compose(std::nullopt, kind.wanted, fixed_pools, random);
    std::vector<std::uint64_t> observed(kind.pool.size());
    for (const char c : characters.elements) {
      const std::size_t index = kind.pool.find(c);
      ASSERT_NE(index, std::string_view::npos) << "drawn character not in the pool: " << c;
      ++observed[index];
    }
    const std::vector<double> expected(
        kind.pool.size(),
        static_cast<double>(characters.elements.size()) / static_cast<double>(kind.pool.size()));
    EXPECT_LT(chi_square(observed, expected), chi_square_limit(kind.pool.size() - 1));
  }
}

#if !defined(_WIN32)

// What a thread of the test's own left on its stack: it composes `wanted` from seeded bytes on a
// fresh mapping of zeros given to it as its stack, which is read once the thread has ended. The
// list it composed is copied out before it is wiped and freed.
struct composed_on_a_stack {
  counts wanted;
  element_list list;
  std::string elements;
  std::string stack;
};

// Reads `size` bytes at `at` one at a time, outside AddressSanitizer's checks: a stack that its
// thread has left.
__attribute__((no_sanitize("address"))) std::string read_left(const volatile char* at,
                                                              std::size_t size) {
  std::string bytes(size, '\0');
  for (std::size_t i = 0; i < size; ++i) {
    bytes[i] = at[i];
  }
  return bytes;
}

// Composes into `run.list` 64 KiB further down the stack than its caller, so that what runs once
// compose() has returned (the list copied, wiped and freed, the source's block wiped, the thread's
// end) runs above the stack compose() used, and leaves it as compose() left it.
[[gnu::noinline]] void compose_far_down(composed_on_a_stack& run, random_source& random) {
  volatile char room[std::size_t{64} << 10];
  room[0] = 0;
  room[sizeof room - 1] = 0;
  run.list = compose(std::nullopt, run.wanted, fixed_pools, random);
}

void* compose_there(void* argument) {
  auto& run = *static_cast<composed_on_a_stack*>(argument);
  random_source random = seeded(0x9E3779B97F4A7C15u);
  compose_far_down(run, random);
  run.elements = text_of(run.list.elements);
  run.list = {};
  return nullptr;
}

composed_on_a_stack compose_on_a_stack_of_its_own(const counts& wanted) {
  composed_on_a_stack run{wanted, {}, {}, {}};
  constexpr std::size_t size = std::size_t{1} << 20;
  void* const stack =
      mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (stack == MAP_FAILED) {
    ADD_FAILURE() << "no stack mapped";
    return run;
  }
  pthread_attr_t attributes;
  pthread_t thread;
  if (pthread_attr_init(&attributes) != 0 || pthread_attr_setstack(&attributes, stack, size) != 0 ||
      pthread_create(&thread, &attributes, compose_there, &run) != 0 ||
      pthread_join(thread, nullptr) != 0) {
    ADD_FAILURE() << "the thread did not run";
  } else {
    run.stack = read_left(static_cast<const volatile char*>(stack), size);
  }
  pthread_attr_destroy(&attributes);
  munmap(stack, size);
  return run;
}

// No drawn character is kept on the stack, which is neither locked nor left out of core dumps:
// the members are written straight into the element list. Built sixteen at a time through the
// stack, as a vectorised loop does, the last sixteen of each kind would stay there once compose()
// has returned; no run of 12 bytes of the stack a thread composed on is a run of its list.
TEST(compose, leaves_no_drawn_character_on_its_stack) {
  const counts cases[] = {counts{1000, 1000, 1000}, counts{60000, 2000, 2000}};
  for (const counts& wanted : cases) {
    SCOPED_TRACE(how_many(wanted));
    const composed_on_a_stack run = compose_on_a_stack_of_its_own(wanted);
    ASSERT_EQ(run.elements.size(), how_many(wanted));
    constexpr std::size_t width = 12;
    std::unordered_set<std::string_view> runs;
    for (std::size_t at = 0; at + width <= run.elements.size(); ++at) {
      runs.insert(std::string_view(run.elements).substr(at, width));
    }
    std::vector<std::string> found;
    for (std::size_t at = 0; at + width <= run.stack.size() && found.size() < 5; ++at) {
      const std::string_view piece = std::string_view(run.stack).substr(at, width);
      if (runs.count(piece) != 0) {
        found.push_back(std::string(piece) + " at offset " + std::to_string(at));
      }
    }
    EXPECT_TRUE(found.empty()) << "drawn characters on the stack: " << found.front();
  }
}

#else

TEST(compose, leaves_no_drawn_character_on_its_stack) {
  GTEST_SKIP()
      << "a thread on a stack of the test's own is made with mmap and pthread_attr_setstack, "
         "which Windows lacks";
}

#endif

}  // namespace
