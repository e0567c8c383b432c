// advice.cpp — the texts of the advice page and its continue prompt.
#include "dialogue/advice.hpp"

#include <string_view>

namespace {

// print_text adds a line feed to each entry, so one that ends in its own leaves a blank line below
// it.
constexpr std::string_view advice_texts[] = {
    "\n\n// WE RECOMMEND:",
    "\n1) Navigate to the webpage where you want to enter your new password.\n",
    "2) TURN OFF your internet connection.\n",
    "3) Generate your password and copy it in your clipboard.\n",
    "4) Paste it in the password field of the website, but don't click enter.\n",
    "5) Double-check that you won't have to enter your password again on the webpage.\n",
    "6) Copy any random text in your clipboard, so it doesn't store your password anymore.\n",
    "7) Quit your terminal.\n",
    "8) Turn on your internet connection and click enter on the website.\n",
};
// Written unchanged by prompted_read, so it carries its own line feeds.
constexpr std::string_view continue_prompt =
    "> Press enter if you want to create a new password again.\n\n";

}  // namespace

bool show_advice(console& io) {
  for (const std::string_view text : advice_texts) {
    io.print_text(text);
  }
  // The page may still sit in the output buffer until this call flushes it along with the prompt.
  const reply the_end = io.prompted_read(continue_prompt);
  // An overlong answer still continues; a read error or failed output gives false, just as the end
  // of input does.
  return the_end.kind != reply_kind::over;
}
