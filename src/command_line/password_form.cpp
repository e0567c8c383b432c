// password_form.cpp — the word read once, then the passwords drawn and written one by one.
#include "command_line/password_form.hpp"

#include <unistd.h>

#include <cstring>
#include <exception>
#include <initializer_list>
#include <new>
#include <optional>
#include <span>
#include <string_view>
#include <utility>

#include "console/hidden_typing.hpp"
#include "command_line/random_pool.hpp"
#include "console/console.hpp"
#include "console/descriptor_io.hpp"
#include "console/stream_failures.hpp"
#include "generator/make_password.hpp"
#include "text/utf8.hpp"

namespace {

// The first block of random bytes of each password, which make_password wipes once the password
// is drawn: a password of 16 characters draws about 37 bytes, so most need no second block, and
// the few bytes left over are thrown away with it. A longer password grows its block as the
// dialogue's does.
constexpr std::size_t first_block = 48;

static_assert(longest_answer == std::size_t{16} << 20, "the error names the longest word");

// Why the password form stops early: the line said on the error stream, in two pieces.
struct failure {
  std::string_view text;
  std::string_view reason = {};
};

// The first line of the input, as the console's view of it. On a terminal the prompt comes
// first, and the typed line is hidden while it is read; the line feed it would have echoed is
// written after it. Sets `word`, or returns why there is none.
std::optional<failure> read_word(console& io, int in, int err, std::string_view& word) {
  reply answer{reply_kind::over, {}};
  if (isatty(in) != 0) {
    const hidden_typing hidden(in);
    write_all(err, "Word: ");
    answer = io.prompted_read("");
    write_all(err, "\n");
  } else {
    answer = io.prompted_read("");
  }
  if (answer.kind == reply_kind::too_long) {
    return failure{"snorkelbun: the word is longer than 16 MiB"};
  }
  if (answer.kind == reply_kind::over) {
    if (const int error = io.read_error()) {
      return failure{cannot_read_input, std::strerror(error)};
    }
    return failure{"snorkelbun: standard input ended before the word"};
  }
  if (!utf8::is_valid(answer.text)) {
    return failure{"snorkelbun: the word is not valid UTF-8"};
  }
  word = answer.text;
  return std::nullopt;
}

// Reads the word, then writes the passwords until the last or a failed output; returns why it
// stopped before, if it did for another reason. The random bytes are taken only once the word
// is read, so that none waits in memory while the word is typed.
std::optional<failure> write_all_passwords(console& io, const password_order& order, int in,
                                           int err, random_source::filler fill) {
  std::optional<std::string_view> word;
  if (order.word) {
    std::string_view line;
    if (std::optional<failure> missing = read_word(io, in, err, line)) {
      return missing;
    }
    word = line;
  }
  random_pool pool(std::move(fill));
  random_source random([&pool](std::span<std::uint8_t> block) { pool.fill(block); }, first_block);
  for (std::int64_t written = 0; written < order.count && !io.output_failed(); ++written) {
    password made = make_password(word, order.wanted, random);
    if (made.before().empty() && made.word().empty() && made.after().empty()) {
      return failure{
          "snorkelbun: the word shows as nothing and every count is 0: the password would be "
          "empty"};
    }
    io.print_text({made.before(), made.word(), made.after()});
  }
  io.forget_answer();
  return std::nullopt;
}

}  // namespace

int write_passwords(const password_order& order, int in, int out, int err,
                    random_source::filler fill) {
  std::optional<console> io;
  try {
    io.emplace(in, out, err);
    if (const std::optional<failure> early =
            write_all_passwords(*io, order, in, err, std::move(fill))) {
      const failure& why = *early;
      return stop_with_line(io, err, {why.text, why.reason});
    }
    io->flush();
  } catch (const std::bad_alloc&) {
    return stop_with_line(io, err, {"snorkelbun: out of memory"});
  } catch (const std::exception& failure) {
    return stop_with_line(io, err, {"snorkelbun: ", failure.what()});
  }
  if (const int error = io->write_error()) {
    return stop_with_line(io, err, {cannot_write_output, std::strerror(error)});
  }
  return 0;
}
