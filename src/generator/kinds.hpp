// kinds.hpp — the kinds of character a password holds, one row each: pool, question and option.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <iterator>
#include <numeric>
#include <string_view>

// The pools: each lists its members in index order, and a drawn index picks one member. No member
// is a blank, a comma, a quote mark, a square bracket or a backslash, and every one is printable
// ASCII, so a drawn character always stands in the password as itself.
inline constexpr std::string_view letters = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ";
inline constexpr std::string_view numbers = "0123456789";
// The printable ASCII characters from "!" to "+", less the double quote mark and the apostrophe.
inline constexpr std::string_view symbols = "!#$%&()*+";

// One kind of character: the pool it is drawn from, the dialogue's question for its count and
// the command line's option that gives the count (--name=N, -short_name N).
struct character_kind {
  std::string_view pool;
  std::string_view question;
  std::string_view name;
  char short_name;
};

// Every kind, in the order the dialogue asks for them and the command line's help lists them.
inline constexpr character_kind kinds[] = {
    {letters, "So, now, how many LETTERS would you like in your new password?\n\n\n\n\n", "letters",
     'l'},
    {symbols, "\n\nAnd how many SYMBOLS would please you?\n\n\n\n\n", "symbols", 's'},
    {numbers, "\n\nThen, how many NUMBERS would be your key to happiness?\n\n\n\n\n", "numbers",
     'n'},
};
inline constexpr std::size_t kind_count = std::size(kinds);

// How many characters of each kind a password holds, in the order of `kinds`.
using counts = std::array<std::int64_t, kind_count>;

// The order in which a password's characters are drawn, by their place in `kinds`: the letters,
// then the digits, then the symbols.
inline constexpr std::array<std::size_t, kind_count> drawing_order = {0, 2, 1};
static_assert(
    [] {
      std::array<bool, kind_count> seen{};
      for (const std::size_t kind : drawing_order) {
        if (kind >= kind_count || seen[kind]) {
          return false;
        }
        seen[kind] = true;
      }
      return true;
    }(),
    "every kind is drawn, once");

// How many characters a count asks for: none for a count of 0 or less.
constexpr std::size_t how_many(std::int64_t count) {
  return count > 0 ? static_cast<std::size_t>(count) : 0;
}

// How many characters of all kinds together the counts ask for.
constexpr std::size_t how_many(const counts& wanted) {
  return std::accumulate(wanted.begin(), wanted.end(), std::size_t{0},
                         [](std::size_t sum, std::int64_t count) { return sum + how_many(count); });
}
