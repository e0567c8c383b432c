// chosen_pools.cpp — the pools of a run: the symbol set checked, then each kind's members less
// the characters taken out.
#include "command_line/chosen_pools.hpp"

#include <cstdint>
#include <span>

#include "text/escape.hpp"
#include "text/unicode.hpp"
#include "text/utf8.hpp"

namespace {

// The kind a symbol set stands in for.
constexpr std::size_t symbol_kind = 1;
static_assert(kinds[symbol_kind].name == "symbols", "the symbol set stands in for the symbols");

// Every member of the alphabet has a byte of its own from 1 on, the word marker being 0.
static_assert(letters.size() + numbers.size() + most_symbols <= 255,
              "every member of the alphabet has a byte");

// The character that starts `text` (not empty, valid UTF-8), as its bytes.
std::string_view first_character(std::string_view text) {
  return text.substr(0, utf8::decode(text).length);
}

// Whether the valid UTF-8 `text` holds the character `character`. UTF-8 sets every character
// apart from the bytes around it, so a run of bytes equal to it is it.
bool holds(std::string_view text, std::string_view character) {
  return text.find(character) != std::string_view::npos;
}

}  // namespace

std::optional<std::string> refuse_symbol_set(std::string_view set) {
  if (!utf8::is_valid(set)) {
    return "--symbol-set takes UTF-8 text, not '" + escape_text(set) + "'";
  }
  std::size_t count = 0;
  for (std::size_t at = 0; at < set.size(); ++count) {
    const utf8::decoded step = utf8::decode(set.substr(at));
    const std::string_view character = set.substr(at, step.length);
    if (step.cp == U' ' || unicode::is_other_or_separator(step.cp)) {
      return "--symbol-set takes printable characters other than the blank, not '" +
             escape_text(character) + "'";
    }
    for (std::size_t k = 0; k < kind_count; ++k) {
      if (k != symbol_kind && holds(kinds[k].pool, character)) {
        return "--symbol-set holds '" + std::string(character) + "', a character of --" +
               std::string(kinds[k].name) + " too";
      }
    }
    if (holds(set.substr(0, at), character)) {
      return "--symbol-set holds '" + std::string(character) + "' twice";
    }
    at += step.length;
  }
  if (count > most_symbols) {
    return "--symbol-set takes at most " + std::to_string(most_symbols) + " characters, not " +
           std::to_string(count);
  }
  return std::nullopt;
}

chosen_pools::chosen_pools(const character_choice& choice) {
  // Calls each(member) for every member of kind k that `choice` keeps, in order.
  const auto each_kept = [&choice](std::size_t k, auto each) {
    const std::string_view pool =
        k == symbol_kind && choice.symbol_set ? *choice.symbol_set : kinds[k].pool;
    for (std::size_t at = 0; at < pool.size();) {
      const std::string_view member = first_character(pool.substr(at));
      at += member.size();
      if (!holds(choice.excluded, member) &&
          !(choice.no_look_alikes && holds(look_alikes, member))) {
        each(member);
      }
    }
  };
  bool all_ascii = true;
  for (std::size_t k = 0; k < kind_count; ++k) {
    each_kept(k, [&all_ascii](std::string_view member) { all_ascii &= member.size() == 1; });
  }
  std::size_t end = 0;
  for (std::size_t k = 0; k < kind_count; ++k) {
    start_[k] = end;
    each_kept(k, [this, all_ascii, &end](std::string_view member) {
      if (all_ascii) {
        bytes_[end] = member[0];
      } else {
        spelled_[end] = member;
        bytes_[end] = static_cast<char>(static_cast<std::uint8_t>(end + 1));
      }
      ++end;
    });
  }
  start_[kind_count] = end;
  spelled_count_ = all_ascii ? 0 : end;
}

std::optional<std::size_t> chosen_pools::empty_kind(const counts& wanted) const {
  for (std::size_t k = 0; k < kind_count; ++k) {
    if (how_many(wanted[k]) > 0 && start_[k] == start_[k + 1]) {
      return k;
    }
  }
  return std::nullopt;
}

pool_set chosen_pools::pools() const {
  pool_set pools;
  for (std::size_t k = 0; k < kind_count; ++k) {
    pools.members[k] = std::string_view(bytes_.data() + start_[k], start_[k + 1] - start_[k]);
  }
  pools.spelled = std::span(spelled_.data(), spelled_count_);
  return pools;
}
