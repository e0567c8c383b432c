// prompts.hpp — a phrase from each question of the dialogue, to tell which one is being asked.
#pragma once

#include <string_view>

namespace prompt_phrase {

inline constexpr std::string_view consent = "(Yes / No)";
inline constexpr std::string_view start = "Press Enter to start the Snorkelbun Game";
inline constexpr std::string_view letters = "how many LETTERS";
inline constexpr std::string_view symbols = "how many SYMBOLS";
inline constexpr std::string_view numbers = "how many NUMBERS";
inline constexpr std::string_view word = "type No if no.";
inline constexpr std::string_view menu = "Press enter to create a new friendly password.";

}  // namespace prompt_phrase
