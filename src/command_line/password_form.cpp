// password_form.cpp — the word read once, then the passwords drawn and written one by one.
#include "command_line/password_form.hpp"

#include <cstring>
#include <optional>
#include <string_view>
#include <utility>

#include "console/console.hpp"
#include "console/descriptor_io.hpp"
#include "console/hidden_typing.hpp"
#include "console/prompt_terminal.hpp"
#include "console/run_on_console.hpp"
#include "generator/make_password.hpp"
#include "text/utf8.hpp"

namespace {

static_assert(longest_answer == std::size_t{16} << 20, "the error names the longest word");

// The first line of the input, as the console's view of it, without a carriage return that ends
// it (a file with CRLF line ends; where the console takes "\r\n" for a line's end, one more);
// the console reads it one line at a time, so that nothing after it is taken. On a terminal the
// prompt comes first, on that terminal (prompt_terminal), and the typed line is hidden while it is
// read; the line feed it would have echoed is written after it. Sets `word`, or returns why there
// is none.
std::optional<failure> read_word(console& io, int in, int err, std::string_view& word) {
  reply answer{reply_kind::over, {}};
  if (is_terminal(in)) {
    const prompt_terminal terminal(in, err);
    const hidden_typing hidden(in, "Word: ", terminal.fd());
    answer = io.prompted_read("");
    write_all(terminal.fd(), "\n");
  } else {
    answer = io.prompted_read("");
  }
  if (answer.kind == reply_kind::line && answer.text.ends_with('\r')) {
    answer.text.remove_suffix(1);
  }
  if (answer.kind == reply_kind::too_long || answer.text.size() > longest_answer) {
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
// is read, so that none waits in memory while the word is typed; the passwords draw one after
// another from the same blocks, each wiping what it drew.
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
  const pool_set pools = order.pools ? order.pools->pools() : fixed_pools;
  random_source random(std::move(fill));
  for (std::int64_t written = 0; written < order.count && !io.output_failed(); ++written) {
    password made = make_password(word, order.wanted, pools, random);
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

int write_passwords(const password_order& order, descriptors fds, random_source::filler fill) {
  // Room for a carriage return after a word of the longest size.
  const console_limits one_line{.answer_limit = longest_answer + 1, .one_line_at_a_time = true};
  return run_on_console(
      fds,
      [&](console& io) { return write_all_passwords(io, order, fds.in, fds.err, std::move(fill)); },
      one_line);
}
