// texts.hpp — the program's texts as a user sees them, for comparing its output byte for byte.
#pragma once

#include <string>

namespace texts {

// Blank lines count as much as words here, since the comparison is byte for byte. The banner ends
// in a single line feed, and opening() in transcripts.hpp adds one more before the safety notice.
inline const std::string welcome_banner =
    "\n"
    "\n"
    "\n"
    "\n"
    "/// WELCOME TO SNORKELBUN ///\n";
// Unlike the banner, this ends without a line feed, and opening() supplies it. The blanks before
// some line feeds are part of the expected bytes, so they must not be trimmed.
inline const std::string safety_notice =
    "\n"
    "IMPORTANT: \n"
    "\n"
    "> Don't consider this password generator safe for real use.\n"
    "\n"
    "It contains no security measure of any kind to protect your password's security, \n"
    "and is for trial puprpose only.";
// Each refusal brings the whole text again: opening(2) expects it three times. Adjacent literals
// join with nothing between them, so only a written \n breaks the output; "for " and "sensitive
// websites" stand on one output line.
inline const std::string consent_question =
    "\n"
    "\n"
    "> I understand that I'm the master of my fate and of my cyberfate as well, \n"
    "and that I may lose all my money life wife dog and cat only because I used my Snorkelbun for "
    "sensitive websites. \n"
    "\n"
    "(Yes / No)\n"
    "\n";
// Expected once, after the last consent question, however many answers were refused. It ends in
// three line feeds and opening() adds a fourth, which leaves three blank lines before the start
// prompt.
inline const std::string acknowledgement =
    "\n"
    "\n"
    "\n"
    "\n"
    "\n"
    "\n"
    "\n"
    "\n"
    "How lovely of you. \n"
    "\n"
    "\n"
    "We now know that you know and you know that we know you know that: \n"
    "THIS PROGRAM IS NOT MADE TO BE SAFE, \n"
    "ICE CREAM MAKES YOU FAT, \n"
    "AND GOD DOESN'T EXIST. \n"
    "Especially online. But who knows.\n"
    "\n"
    "\n"
    "Should you love this generator so much that you still want to use it for real use at your own "
    "risks, \n"
    "Before going further please turn off your internet connection, as your password will be "
    "displayed on screen unmasked. \n"
    "\n"
    "\n";
// This closes opening(). In past_opening, "yes" answers the consent question and the empty line
// after it answers this prompt.
inline const std::string start_prompt =
    "> Press Enter to start the Snorkelbun Game\n"
    "\n";
// Neither opening() nor game_showing() contains this prompt, so a transcript that includes it has
// to add it separately.
inline const std::string menu_prompt =
    "\n"
    "Press enter to create a new friendly password. \n"
    "If you prefer having an ice cream, simply close this window.\n";
// game_showing() joins the four questions with nothing between them, so the spacing lives in the
// texts themselves. The five line feeds that end this one and the two that open the next make six
// blank lines between them.
inline const std::string letters_question =
    "So, now, how many LETTERS would you like in your new password?\n"
    "\n"
    "\n"
    "\n"
    "\n";
// Symbols come before numbers, so scripted input has to give its counts in the order letters,
// symbols, numbers.
inline const std::string symbols_question =
    "\n"
    "\n"
    "And how many SYMBOLS would please you?\n"
    "\n"
    "\n"
    "\n"
    "\n";
// The spacing matches the symbols question, two line feeds before and five after; a change to one
// does not carry over to the other.
inline const std::string numbers_question =
    "\n"
    "\n"
    "Then, how many NUMBERS would be your key to happiness?\n"
    "\n"
    "\n"
    "\n"
    "\n";
// The ellipsis is one character but three bytes in UTF-8 (E2 80 A6), so the string's size() is two
// more than its count of characters.
inline const std::string word_question =
    "\n"
    "\n"
    "Finally, is there a particular WORD \n"
    "that you would like to see at a random place of your password? \n"
    "\n"
    "Your dog's name, your credit card number, a poem\u2026\n"
    "\n"
    "Well, don't use your credit card number. \n"
    "Don't use any identifying information.\n"
    "\n"
    "Enter the word, or type No if no.\n"
    "\n"
    "\n"
    "\n"
    "\n";
// The text ends in a blank and no line feed, so the password follows on the same line:
// shown("abc") contains ">>>>>> abc <<<<<<".
inline const std::string announcement_prefix =
    "\n"
    "\n"
    "/// YOUR CERTIFIED NEW UNSAFE FRIENDLY PASSWORD IS: /// \n"
    "\n"
    "\n"
    "\n"
    ">>>>>> ";
// The leading blank separates the password from the arrows and is not part of it. With the line
// feed that shown() adds, two blank lines stand before the farewell notice.
inline const std::string announcement_suffix =
    " <<<<<<\n"
    "\n";
// This ends with one blank line of its own, and shown() adds another after it.
inline const std::string farewell_notice =
    "It was a pleasure to have you on board. \n"
    "The temperature is 28 degrees, \n"
    "You can now unsafely copy your password and paste it wherever you like as long as it's not "
    "related to any sensitive information, \n"
    "then copy any random piece of text to your clipboard, turn your internet connection back on, "
    "and go for a sunny walk. \n"
    "\n"
    "\n"
    "We wish you a fantastic day.\n"
    "\n";
// The advice page from its first line feed to the end of its continue prompt.
inline const std::string advice_page =
    "\n"
    "\n"
    "// WE RECOMMEND:\n"
    "\n"
    "1) Navigate to the webpage where you want to enter your new password.\n"
    "\n"
    "2) TURN OFF your internet connection.\n"
    "\n"
    "3) Generate your password and copy it in your clipboard.\n"
    "\n"
    "4) Paste it in the password field of the website, but don't click enter.\n"
    "\n"
    "5) Double-check that you won't have to enter your password again on the webpage.\n"
    "\n"
    "6) Copy any random text in your clipboard, so it doesn't store your password anymore.\n"
    "\n"
    "7) Quit your terminal.\n"
    "\n"
    "8) Turn on your internet connection and click enter on the website.\n"
    "\n"
    "> Press enter if you want to create a new password again.\n"
    "\n";

// The limit is also spelled out in `usage`, once for each of the three counts, so a new limit has
// to be changed in all these places.
inline const std::string count_hint = "Please enter a whole number up to 1000000.\n";
// This hint is about the encoding alone; a word that is too long has its own hint below, so a test
// can tell the two refusals apart.
inline const std::string word_hint = "Please enter the word as UTF-8 text.\n";
// The limit is in bytes, not characters: 16 MiB is 16 * 1024 * 1024 = 16777216 bytes.
inline const std::string long_word_hint = "Please enter a word of up to 16 MiB.\n";

// What `snorkelbun --help` writes.
inline const std::string usage =
    "Usage: snorkelbun\n"
    "       snorkelbun [--letters N] [--symbols N] [--numbers N] [--word] [--count K]\n"
    "                  [--symbol-set CHARS] [--exclude CHARS] [--no-look-alikes]\n"
    "A playful console password generator. With no arguments it plays its dialogue:\n"
    "it asks how many letters, symbols and numbers a password should hold and for an\n"
    "optional word of your own, and shows a password drawn from the operating\n"
    "system's secure random source; it plays one game after another until the input\n"
    "ends. With counts it writes passwords for scripts, one a line, and nothing else.\n"
    "\n"
    "  -l, --letters=N         N letters, a to z and A to Z (0 to 1000000; default 0)\n"
    "  -s, --symbols=N         N symbols, ! # $ % & ( ) * + (0 to 1000000; default 0)\n"
    "  -n, --numbers=N         N digits, 0 to 9 (0 to 1000000; default 0)\n"
    "  -w, --word              the first line of standard input, at a random place\n"
    "                          in each password (\"Word: \" and no echo on a terminal)\n"
    "  -c, --count=K           K passwords, drawn afresh (1 to 1000000000; default 1)\n"
    "      --symbol-set=CHARS  the symbols to draw from instead: up to 128 printable\n"
    "                          characters, each once, no blank, letter or digit\n"
    "      --exclude=CHARS     none of these characters, of any kind\n"
    "      --no-look-alikes    none of 0 O o 1 l I |, which read as one another\n"
    "  -h, --help              show this help and exit\n"
    "      --version           show the version and exit\n"
    "\n"
    "A set safe in a URL and in a shell's double quotes: --symbol-set='-_.~'\n"
    "The whole of it: man snorkelbun\n";

// The lines of `snorkelbun --version` after the version and the licence file's copyright line
// and licence name.
inline const std::string version_tail =
    "This is free software: you are free to change and redistribute it.\n"
    "There is NO WARRANTY, to the extent permitted by law.\n";

}  // namespace texts
