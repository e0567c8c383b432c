// escape_test.cpp — text escaped so that it cannot act on a terminal.
#include "text/escape.hpp"

#include <gtest/gtest.h>

#include <string>

namespace {

struct escape_case {
  std::string text;
  std::string expected;
  const char* why;
};

// The escapes alone, as an argument is echoed: the word's escapes, and nothing removed.
TEST(escape, escapes_a_text_as_the_word_but_removes_nothing) {
  const escape_case cases[] = {
      {"a b,[c]'d\"", "a b,[c]'d\"", "blanks, commas, brackets and quote marks stay"},
      {"\x1b[31mred", "\\x1b[31mred", "an escape sequence: the escape shown, the bracket kept"},
      {"\\\t\n\r", "\\\\\\t\\n\\r", "backslash, tab, line feed, carriage return"},
      {"\xC2\xA0\xE2\x80\x8D\xF3\xA0\x80\x81", "\\xa0\\u200d\\U000e0001", "each width"},
      {"caf\xe9 \xC3\xA9", "caf\\xe9 \xC3\xA9", "a stray byte, then a letter that stays"},
      {"", "", "nothing"},
  };
  for (const escape_case& c : cases) {
    SCOPED_TRACE(c.why);
    EXPECT_EQ(escape_text(c.text), c.expected);
  }
}

}  // namespace
