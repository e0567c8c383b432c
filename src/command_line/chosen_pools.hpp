// chosen_pools.hpp — the pools the command line's passwords draw from: the fixed ones, a symbol
// set in place of the nine symbols, less the characters the options take out.
#pragma once

#include <array>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "generator/kinds.hpp"
#include "generator/pool_set.hpp"

// The characters that read as one another, which --no-look-alikes takes out of every kind.
inline constexpr std::string_view look_alikes = "0Oo1lI|";

// The most characters a symbol set holds.
inline constexpr std::size_t most_symbols = 128;

// What the options ask of the characters. The texts are the arguments as given, which live as
// long as the program.
struct character_choice {
  // --symbol-set, which refuse_symbol_set has taken.
  std::optional<std::string_view> symbol_set;
  // --exclude, valid UTF-8.
  std::string_view excluded;
  bool no_look_alikes = false;
};

// Why `set` cannot be the symbol set, one line without the program's name, or nothing when it
// can: it is not UTF-8, or it holds a blank or a character that is not printable, a letter or a
// digit (which the other kinds draw), a character twice, or more than most_symbols characters.
std::optional<std::string> refuse_symbol_set(std::string_view set);

// The pools of one run, held whole (no view into anything but the arguments and the fixed pools,
// and nothing on the heap), so that it can be copied with the order it belongs to. Each keeps
// the order of its members as given: the fixed pools' order, or the symbol set's.
class chosen_pools {
 public:
  // The pools of `choice`: the symbol set in place of the fixed symbols, and every character of
  // `excluded`, and the look-alikes when asked, taken out of every kind. When every member left
  // is one byte, each stands as itself; otherwise each stands as its number in the run's
  // alphabet, letters first, then symbols, then digits, counted from 1.
  explicit chosen_pools(const character_choice& choice);

  // The kind, if any, that a count of `wanted` above 0 asks for while its pool is empty.
  std::optional<std::size_t> empty_kind(const counts& wanted) const;

  // The pools, as views of this object: valid while it lives and is not moved.
  pool_set pools() const;

 private:
  // The member bytes of every pool, one after another in the order of `kinds`: the pool of kind
  // k is bytes_[start_[k], start_[k + 1]).
  std::array<char, 255> bytes_{};
  std::array<std::size_t, kind_count + 1> start_{};
  // The members the bytes 1 to spelled_count_ stand for, when one of them is not ASCII.
  std::array<std::string_view, 255> spelled_{};
  std::size_t spelled_count_ = 0;
};
