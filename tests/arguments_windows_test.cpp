// arguments_windows_test.cpp — a Windows command line split into its arguments as the C runtime
// splits it, each in UTF-8.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "console/windows_command_line.hpp"

namespace {

std::vector<std::string> split(std::wstring_view line) {
  static char text[4 * longest_command_line];
  static char* arguments[longest_command_line / 2 + 1];
  const std::size_t count = split_command_line(line, text, arguments);
  return {arguments, arguments + count};
}

// The rows of Microsoft's table of how the C runtime reads a command line, and the edges around
// them: the program's name, empty and quoted arguments, and characters beyond ASCII.
TEST(arguments_windows, split_as_the_c_runtime_splits_them) {
  using list = std::vector<std::string>;
  const struct {
    std::wstring_view line;
    list arguments;
    const char* why;
  } rows[] = {
      {LR"(p "a b c" d e)", {"a b c", "d", "e"}, "quotes hold blanks"},
      {LR"(p "ab\"c" "\\" d)", {"ab\"c", "\\", "d"}, "an escaped quote, a lone backslash"},
      {LR"(p a\\\b d"e f"g h)", {"a\\\\\\b", "de fg", "h"}, "backslashes before a letter stay"},
      {LR"(p a\\\"b c d)", {"a\\\"b", "c", "d"}, "an odd run before a quote: half, and a quote"},
      {LR"(p a\\\\"b c" d e)", {"a\\\\b c", "d", "e"}, "an even run: half, and the quote opens"},
      {LR"(p a"b"" c d)", {"ab\" c d"}, "\"\" within quotes is a quote"},
      {LR"("C:\Program Files\p.exe" -l 8)", {"-l", "8"}, "a quoted name, its backslashes too"},
      {LR"("C:\dir\" x)", {"x"}, "no backslash rule in the name: its quote still closes"},
      {L"p", {}, "the name alone"},
      {L"p \t ", {}, "blanks and tabs after the name"},
      {LR"(p "" -)", {"", "-"}, "an empty argument"},
      {L"p\ta\t\tb", {"a", "b"}, "tabs part arguments"},
      {LR"(p "unfinished quote)", {"unfinished quote"}, "a quote left open at the end"},
      {L"p \u0434\u0440\u0443\u0433 \uff13",
       {"\xd0\xb4\xd1\x80\xd1\x83\xd0\xb3", "\xef\xbc\x93"},
       "Cyrillic and a full-width digit, in UTF-8"},
      {L"p \U0001F600", {"\xf0\x9f\x98\x80"}, "a surrogate pair, one character"},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.why);
    EXPECT_EQ(split(row.line), row.arguments);
  }
}

// More arguments than there are pointers for, or more text than there is room for: those that
// fit are kept, in order, and the rest left out.
TEST(arguments_windows, what_does_not_fit_is_left_out) {
  char text[8];
  char* arguments[2];
  EXPECT_EQ(split_command_line(L"p a b c", text, arguments), 2u);
  EXPECT_EQ(std::string(arguments[0]), "a");
  EXPECT_EQ(std::string(arguments[1]), "b");
  EXPECT_EQ(split_command_line(L"p abc defgh", text, arguments), 1u);
  EXPECT_EQ(std::string(arguments[0]), "abc");
}

}  // namespace
