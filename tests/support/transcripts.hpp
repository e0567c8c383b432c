// transcripts.hpp — what the program writes for a given input, built from its texts.
#pragma once

#include <string>

#include "support/texts.hpp"

namespace texts {

// What the program writes from its start to the start prompt, after `refusals` refused answers.
inline std::string opening(int refusals = 0) {
  std::string out = welcome_banner + "\n" + safety_notice + "\n";
  for (int i = 0; i <= refusals; ++i) {
    out += consent_question;
  }
  return out + acknowledgement + "\n" + start_prompt;
}

// The announcement with `password` and the farewell notice.
inline std::string shown(const std::string& password) {
  return announcement_prefix + password + announcement_suffix + "\n" + farewell_notice + "\n";
}

// The four questions of a game, its announcement and the farewell notice.
inline std::string game_showing(const std::string& password) {
  return letters_question + symbols_question + numbers_question + word_question + shown(password);
}

// The input that passes the opening sequence.
inline const std::string past_opening = "yes\n\n";

}  // namespace texts
