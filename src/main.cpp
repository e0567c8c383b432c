// main.cpp — wires the console and the operating system's random source to the dialogue.
#include <exception>
#include <iostream>

#include "dialogue/dialogue.hpp"
#include "platform/random_source.hpp"
#include "platform/terminal.hpp"

int main() {
  std::ios::sync_with_stdio(false);
  try {
    random_source random = os_random_source();
    terminal tty{std::cin, std::cout, std::cerr};
    return run_dialogue(tty, random);
  } catch (const std::exception& failure) {
    std::cerr << "snorkelbun: " << failure.what() << '\n';
    return 1;
  }
}
