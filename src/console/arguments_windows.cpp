// arguments_windows.cpp — the command-line arguments on Windows: the command line's UTF-16, split
// as the C runtime splits it, in UTF-8.
#include "console/arguments.hpp"

#include <windows.h>

#include "console/windows_command_line.hpp"

namespace {

bool is_blank(wchar_t c) {
  return c == L' ' || c == L'\t';
}

}  // namespace

std::size_t split_command_line(std::wstring_view line, std::span<char> text,
                               std::span<char*> arguments) {
  std::size_t at = 0;
  // The program's name: to the first blank or tab outside double quotes, the quotes dropped.
  for (bool quoted = false; at < line.size() && (quoted || !is_blank(line[at])); ++at) {
    quoted = line[at] == L'"' ? !quoted : quoted;
  }
  // One argument's units, gathered before they are turned into UTF-8.
  static wchar_t units[longest_command_line];
  std::size_t count = 0;
  std::size_t written = 0;
  while (count < arguments.size()) {
    while (at < line.size() && is_blank(line[at])) {
      ++at;
    }
    if (at == line.size()) {
      break;
    }
    std::size_t length = 0;
    const auto put = [&length](wchar_t c, std::size_t times = 1) {
      for (; times > 0 && length < longest_command_line; --times) {
        units[length++] = c;
      }
    };
    bool quoted = false;
    while (at < line.size()) {
      const wchar_t c = line[at];
      if (c == L'\\') {
        std::size_t backslashes = 0;
        for (; at < line.size() && line[at] == L'\\'; ++at) {
          ++backslashes;
        }
        const bool before_quote = at < line.size() && line[at] == L'"';
        put(L'\\', before_quote ? backslashes / 2 : backslashes);
        if (before_quote && backslashes % 2 == 1) {
          put(L'"');
          ++at;
        }
      } else if (c == L'"') {
        if (quoted && at + 1 < line.size() && line[at + 1] == L'"') {
          put(L'"');
          at += 2;
        } else {
          quoted = !quoted;
          ++at;
        }
      } else if (!quoted && is_blank(c)) {
        break;
      } else {
        put(c);
        ++at;
      }
    }
    const int room = static_cast<int>(text.size() - written);
    const int size = length == 0
                         ? 0
                         : WideCharToMultiByte(CP_UTF8, 0, units, static_cast<int>(length),
                                               text.data() + written, room, nullptr, nullptr);
    if ((length > 0 && size == 0) || size >= room) {
      break;
    }
    arguments[count++] = text.data() + written;
    written += static_cast<std::size_t>(size);
    text[written++] = '\0';
  }
  return count;
}

std::span<char* const> command_line_arguments(int, char**) {
  // Room for the longest command line: three bytes of UTF-8 a unit and a NUL for each argument,
  // which takes a unit at least with the blank before it.
  static char text[4 * longest_command_line];
  static char* arguments[longest_command_line / 2 + 1];
  return {arguments, split_command_line(GetCommandLineW(), text, arguments)};
}
