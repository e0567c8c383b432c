// render_password_fuzz.cpp — fuzz target: the password text is always safe to show, and keeps
// the pool characters as they are.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "../tests/support/password_text.hpp"
#include "fuzz_check.hpp"
#include "generator/kinds.hpp"
#include "generator/render_password.hpp"
#include "reference_utf8.hpp"
#include "text/unicode.hpp"

namespace {

// The input's first byte chooses the layout: up to 15 pool characters before the word and up to
// 7 after it, and whether there is a word at all. The next bytes pick the pool characters; all
// the rest, any bytes at all, is the word.
struct layout {
  std::string before;
  std::string after;
  std::optional<std::string_view> word;
};

layout read_layout(const std::uint8_t* data, std::size_t size) {
  const std::string all = std::string(letters) + std::string(numbers) + std::string(symbols);
  std::size_t at = 0;
  const auto next = [&]() -> std::uint8_t { return at < size ? data[at++] : 0; };
  const std::uint8_t shape = next();
  layout result;
  for (int i = 0; i < (shape & 0x0F); ++i) {
    result.before.push_back(all[next() % all.size()]);
  }
  for (int i = 0; i < ((shape >> 4) & 0x07); ++i) {
    result.after.push_back(all[next() % all.size()]);
  }
  if ((shape & 0x80) == 0) {
    result.word.emplace(reinterpret_cast<const char*>(data) + at, size - at);
  }
  return result;
}

bool is_removed(char32_t cp) {
  return cp == U'[' || cp == U'\'' || cp == U']' || cp == U',' || cp == U' ';
}

// A word made only of characters that are written as themselves: printable, not removed, and
// neither a quote mark nor a backslash.
bool stands_as_itself(std::string_view word) {
  const std::optional<std::u32string> decoded = reference_decode(word);
  if (!decoded) {
    return false;
  }
  for (const char32_t cp : *decoded) {
    if (is_removed(cp) || cp == U'"' || cp == U'\\' || unicode::is_other_or_separator(cp)) {
      return false;
    }
  }
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const layout input = read_layout(data, size);
  secret_bytes elements(input.before.begin(), input.before.end());
  if (input.word) {
    elements.push_back(word_marker);
  }
  elements.insert(elements.end(), input.after.begin(), input.after.end());
  const std::string text = password_text({input.word, elements});

  const std::optional<std::u32string> decoded = reference_decode(text);
  fuzz_check(decoded.has_value(), "the password text is well-formed UTF-8");
  for (const char32_t cp : *decoded) {
    fuzz_check(!is_removed(cp), "none of the five removed characters is left");
    fuzz_check(cp >= 0x20 && (cp < 0x7F || cp > 0x9F), "no control character");
    fuzz_check(!unicode::is_other_or_separator(cp), "every character is printable");
  }

  fuzz_check(
      text.size() >= input.before.size() + input.after.size() &&
          text.compare(0, input.before.size(), input.before) == 0 &&
          text.compare(text.size() - input.after.size(), input.after.size(), input.after) == 0,
      "the pool characters stand unchanged around the word");
  const std::string_view middle = std::string_view(text).substr(
      input.before.size(), text.size() - input.before.size() - input.after.size());
  if (!input.word) {
    fuzz_check(middle.empty(), "without a word the text is the pool characters alone");
    return 0;
  }
  const secret_bytes alone = render_word(*input.word);
  fuzz_check(middle == std::string_view(alone.data(), alone.size()),
             "the word's piece is the word rendered alone");
  if (stands_as_itself(*input.word)) {
    fuzz_check(middle == *input.word, "a word of plain characters stands unchanged");
  }
  return 0;
}
