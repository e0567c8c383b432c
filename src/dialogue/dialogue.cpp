// dialogue.cpp — the opening sequence, the consent gate, the menu and the cycle of games.
#include "dialogue/dialogue.hpp"

#include <optional>
#include <string_view>
#include <utility>

#include "console/run_on_console.hpp"
#include "dialogue/advice.hpp"
#include "dialogue/lower_case.hpp"
#include "generator/game.hpp"

namespace {

// Runs the whole conversation: play prints the opening, passes the consent gate, then alternates
// game and lastcheck on one console and one random source. The end of input comes back as false
// from whichever question met it and ends play's loop. The body then reports no failure of its
// own, so run_on_console settles the exit status from the console's read and write errors.
constexpr std::string_view welcome_banner = "\n\n\n\n/// WELCOME TO SNORKELBUN ///\n";
constexpr std::string_view safety_notice =
    "\nIMPORTANT: \n\n"
    "> Don't consider this password generator safe for real use.\n\n"
    "It contains no security measure of any kind to protect your password's security, \n"
    "and is for trial puprpose only.";
constexpr std::string_view consent_question =
    "\n\n> I understand that I'm the master of my fate and of my cyberfate as well, \n"
    "and that I may lose all my money life wife dog and cat only because I used my Snorkelbun "
    "for sensitive websites. \n\n"
    "(Yes / No)\n\n";
constexpr std::string_view acknowledgement =
    "\n\n\n\n\n\n\n\nHow lovely of you. \n\n\n"
    "We now know that you know and you know that we know you know that: \n"
    "THIS PROGRAM IS NOT MADE TO BE SAFE, \n"
    "ICE CREAM MAKES YOU FAT, \n"
    "AND GOD DOESN'T EXIST. \n"
    "Especially online. But who knows.\n\n\n"
    "Should you love this generator so much that you still want to use it for real use at your "
    "own risks, \n"
    "Before going further please turn off your internet connection, as your password will be "
    "displayed on screen unmasked. \n\n\n";
constexpr std::string_view start_prompt = "> Press Enter to start the Snorkelbun Game\n\n";
constexpr std::string_view menu_prompt =
    "\nPress enter to create a new friendly password. \n"
    "If you prefer having an ice cream, simply close this window.\n";

}  // namespace

// A too long answer is no answer either question takes: it is asked again like any other.
bool check(console& io) {
  for (;;) {
    const reply confirm = io.prompted_read(consent_question);
    if (confirm.kind == reply_kind::over) {
      return false;
    }
    // Nothing is trimmed: "YES" passes, while "yes " with a trailing blank has four bytes against
    // three and is asked again.
    if (confirm.kind == reply_kind::line && equals_lower_case(confirm.text, "yes")) {
      return true;
    }
  }
}

bool lastcheck(console& io) {
  for (;;) {
    const reply again = io.prompted_read(menu_prompt);
    if (again.kind == reply_kind::over) {
      return false;
    }
    // Dropped before its text is looked at, so that it cannot pass for the empty answer that
    // starts a game.
    if (again.kind == reply_kind::too_long) {
      continue;
    }
    if (equals_lower_case(again.text, "i")) {
      // Any line at the continue prompt leads straight to the next game, without the menu again.
      return show_advice(io);
    }
    if (again.text.empty()) {
      return true;
    }
  }
}

namespace {

void play(console& io, random_source& random) {
  io.print_text(welcome_banner);
  io.print_text(safety_notice);
  bool going = check(io);
  if (going) {
    io.print_text(acknowledgement);
    // Only the end of input stops here; even a too long answer starts the game.
    going = io.prompted_read(start_prompt).kind != reply_kind::over;
  }
  while (going) {
    // The order matters: a game cut short returns false and the menu is not asked.
    going = game(io, random) && lastcheck(io);
  }
}

}  // namespace

int run_dialogue(descriptors fds, random_source::filler fill) {
  return run_on_console(fds, [&fill](console& io) -> std::optional<failure> {
    // Made inside the body, so that an exception from it reaches run_on_console's handlers. The
    // move empties the captured filler, so the body can run only once.
    random_source random(std::move(fill));
    play(io, random);
    return std::nullopt;
  });
}
