// passwords.hpp — finding the passwords in what the program wrote.
#pragma once

#include <string>
#include <string_view>
#include <vector>

// The passwords that `output` shows, in order: each text between ">>>>>> " and the next
// " <<<<<<".
inline std::vector<std::string_view> passwords_in(std::string_view output) {
  constexpr std::string_view open = ">>>>>> ";
  constexpr std::string_view close = " <<<<<<";
  std::vector<std::string_view> found;
  for (std::size_t at = output.find(open); at != std::string_view::npos;
       at = output.find(open, at)) {
    const std::size_t start = at + open.size();
    const std::size_t end = output.find(close, start);
    if (end == std::string_view::npos) {
      break;
    }
    found.push_back(output.substr(start, end - start));
    at = end + close.size();
  }
  return found;
}

// The first password that `output` shows, or "(no announcement)" when it shows none.
inline std::string first_password_in(std::string_view output) {
  const std::vector<std::string_view> found = passwords_in(output);
  return found.empty() ? "(no announcement)" : std::string(found.front());
}

// The characters of a password, each one whole (the bytes of one UTF-8 character).
inline std::vector<std::string> characters_of(std::string_view text) {
  std::vector<std::string> characters;
  for (std::size_t at = 0; at < text.size();) {
    const auto lead = static_cast<unsigned char>(text[at]);
    const std::size_t length = lead < 0x80 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
    characters.emplace_back(text.substr(at, length));
    at += length;
  }
  return characters;
}
