// game.cpp — the questions of one game and the announcement of its password.
#include "generator/game.hpp"

#include <cstdint>
#include <optional>
#include <string_view>

#include "generator/make_password.hpp"
#include "generator/parse_count.hpp"
#include "text/utf8.hpp"

namespace {

constexpr std::string_view word_question =
    "\n\nFinally, is there a particular WORD \n"
    "that you would like to see at a random place of your password? \n\n"
    "Your dog's name, your credit card number, a poem\u2026\n\n"
    "Well, don't use your credit card number. \n"
    "Don't use any identifying information.\n\n"
    "Enter the word, or type No if no.\n\n\n\n\n";

constexpr std::string_view announcement_prefix =
    "\n\n/// YOUR CERTIFIED NEW UNSAFE FRIENDLY PASSWORD IS: /// \n\n\n\n>>>>>> ";
constexpr std::string_view announcement_suffix = " <<<<<<\n\n";
constexpr std::string_view farewell_notice =
    "It was a pleasure to have you on board. \n"
    "The temperature is 28 degrees, \n"
    "You can now unsafely copy your password and paste it wherever you like as long as it's not "
    "related to any sensitive information, \n"
    "then copy any random piece of text to your clipboard, turn your internet connection back "
    "on, and go for a sunny walk. \n\n\n"
    "We wish you a fantastic day.\n\n";

constexpr std::string_view count_hint = "Please enter a whole number up to 1000000.";
static_assert(max_count == 1'000'000, "the count hint names the largest count");
constexpr std::string_view word_hint = "Please enter the word as UTF-8 text.";
constexpr std::string_view long_word_hint = "Please enter a word of up to 16 MiB.";
static_assert(longest_answer == std::size_t{16} << 20, "the hint names the longest answer");

// Asks `question` until the answer is a count the game can draw, and puts it in `count`; an
// answer too long to be taken is no count either. False when the input ends first.
bool ask_count(console& io, std::string_view question, std::int64_t& count) {
  for (;;) {
    const reply answer = io.prompted_read(question);
    if (answer.kind == reply_kind::over) {
      return false;
    }
    if (answer.kind == reply_kind::line) {
      const std::optional<std::int64_t> parsed = parse_count(answer.text);
      if (parsed && *parsed <= max_count) {
        count = *parsed;
        return true;
      }
    }
    io.print_error(count_hint);
  }
}

// Asks the word question until the answer is valid UTF-8 and short enough to be taken. The word
// is the console's view of the answer, valid until the next question.
std::optional<std::string_view> ask_word(console& io) {
  for (;;) {
    const reply answer = io.prompted_read(word_question);
    if (answer.kind == reply_kind::over) {
      return std::nullopt;
    }
    if (answer.kind == reply_kind::too_long) {
      io.print_error(long_word_hint);
    } else if (!utf8::is_valid(answer.text)) {
      io.print_error(word_hint);
    } else {
      return answer.text;
    }
  }
}

// Exactly these four answers decline the word; nothing is trimmed or folded.
bool declines_word(std::string_view answer) {
  return answer == "No" || answer == "no" || answer == "NO" || answer == "nO";
}

}  // namespace

bool game(console& io, random_source& random) {
  counts wanted{};
  for (std::size_t kind = 0; kind < kind_count; ++kind) {
    if (!ask_count(io, kinds[kind].question, wanted[kind])) {
      return false;
    }
  }
  std::optional<std::string_view> your_word = ask_word(io);
  if (!your_word) {
    return false;
  }
  if (declines_word(*your_word)) {
    your_word.reset();
  }

  // The password is written in its pieces, straight from the element list: a large one is then
  // never copied into a second buffer. The random bytes, drawn or not, are wiped before it is
  // shown, the typed word once it is rendered, and each piece once the console has taken it.
  password made = make_password(your_word, wanted, fixed_pools, random);
  random.discard();
  io.forget_answer();
  io.print_text(
      {announcement_prefix, made.before(), made.word(), made.after(), announcement_suffix});
  io.print_text(farewell_notice);
  return true;
}
