// e2e_dialogue_test.cpp — the built program on piped input, its output compared byte for byte.
#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "support/passwords.hpp"
#include "support/program_system.hpp"
#include "support/run_program.hpp"
#include "support/texts.hpp"
#include "support/transcripts.hpp"

namespace {

using namespace texts;

// The input stops right after the opening, so the run shows where the end of input leaves the
// program: the letters question is already written, nothing goes to standard error, and the status
// is 0 as after a finished game.
TEST(dialogue, opening_sequence_and_first_question) {
  const program_result run = run_program(past_opening);
  EXPECT_EQ(run.out, opening() + letters_question);
  EXPECT_EQ(run.err, "");
  EXPECT_EQ(run.status, 0);
}

// Three letters in two cases each give eight forms. The input ends after the consent, so the
// expected output is the opening alone, with no letters question. A refused form would show the
// consent question a second time instead.
TEST(dialogue, consent_passes_for_the_eight_case_forms_of_yes) {
  for (const char* yes : {"yes", "Yes", "yEs", "yeS", "YEs", "YeS", "yES", "YES"}) {
    SCOPED_TRACE(yes);
    const program_result run = run_program(std::string(yes) + "\n");
    EXPECT_EQ(run.out, opening());
    EXPECT_EQ(run.status, 0);
  }
}

// opening(2) stands for an opening in which two answers were refused before one passed. The empty
// standard error matters as much: a refused consent gets no hint, unlike a refused count or word.
TEST(dialogue, consent_refusals_ask_again_and_write_nothing_else) {
  const struct {
    // A std::string rather than a C string, because one row holds a NUL byte: read as a C string
    // it would end at "yes" and be accepted. That row gives its length, 4, for the same reason.
    std::string answer;
    const char* why;
  } refused[] = {
      {"", "an empty answer"},
      {"y", "y alone"},
      {" yes", "a blank before"},
      {"yes ", "a blank after"},
      {"yes.", "a full stop after"},
      {"yes please", "more words"},
      {"yes\r", "a carriage return stays part of the answer"},
      {"No", "No, although the question offers it"},
      {"no", "no"},
      {"NO", "NO"},
      {"\xEF\xBD\x99\xEF\xBD\x85\xEF\xBD\x93", "full-width yes"},
      {"ye\xC5\xBF", "the long s"},
      {"\xD1\x83\xD0\xB5s", "Cyrillic u and ie"},
      {"y\xCE\xB5s", "a Greek epsilon"},
      {"\xFFyes", "a byte that is not UTF-8"},
      {std::string("yes\0", 4), "a NUL byte after yes"},
  };
  for (const auto& r : refused) {
    SCOPED_TRACE(r.why);
    // Where the carriage return belongs to the line's end, "yes\r" is read as "yes" and passes at
    // once, so opening(2) would not match.
    if (carriage_return_ends_lines && r.answer.ends_with('\r')) {
      continue;  // the line's end there: a_carriage_return_before_the_line_feed_... below
    }
    // The same answer is sent twice to show that a second refusal is handled like the first. The
    // final "Yes" proves that the dialogue can still go on afterwards.
    const program_result run = run_program(r.answer + "\n" + r.answer + "\nYes\n");
    EXPECT_EQ(run.out, opening(2));
    EXPECT_EQ(run.err, "");
    EXPECT_EQ(run.status, 0);
  }
}

// Even "no" and bytes that are not UTF-8 count as going on: the line is read but its content
// decides nothing, so the letters question follows without a hint or a repeated prompt.
TEST(dialogue, any_line_at_the_start_prompt_starts_the_first_game) {
  for (const std::string start : {"", "no", "anything at all", "\xFE\xFF", " "}) {
    SCOPED_TRACE(start);
    const program_result run = run_program("yes\n" + start + "\n");
    EXPECT_EQ(run.out, opening() + letters_question);
    EXPECT_EQ(run.status, 0);
  }
}

// With no characters drawn, nothing in the output is random, so a whole game can be compared byte
// for byte. The counts themselves are also under test: the dialogue takes -3 as zero, while the
// command line refuses it for --letters.
TEST(dialogue, games_with_no_drawn_characters_show_the_word_as_rendered) {
  const struct {
    // Three answers, in the order letters, symbols, numbers, each with its own line feed.
    std::string counts;
    std::string word;
    // What must stand between the arrows, which can differ from the word typed. For example, it's
    // loses its apostrophe and gains double quote marks around it, and the escape sequence ESC [2J
    // keeps 2J but loses its bracket, with ESC written out as \x1b.
    std::string password;
    const char* why;
  } games[] = {
      {"0\n0\n0\n", "hello world", "helloworld", "blanks vanish"},
      {"0\n0\n0\n", "No", "", "the word declined: two blanks between the arrows"},
      {"0\n0\n0\n", "no", "", "no declines"},
      {"0\n0\n0\n", "NO", "", "NO declines"},
      {"0\n0\n0\n", "nO", "", "nO declines"},
      {"0\n0\n0\n", "No ", "No", "No with a blank is a word"},
      {"0\n0\n0\n", "No\r", "No\\r", "No with a carriage return is a word"},
      {"0\n0\n0\n", "NO\t", "NO\\t", "NO with a tab is a word"},
      {"0\n0\n0\n", "N0", "N0", "N and the digit zero is a word"},
      {"0\n0\n0\n", " no", "no", "a blank before no makes it a word"},
      {"0\n0\n0\n", "n", "n", "a single n is a word"},
      {"0\n0\n0\n", "", "", "an empty word contributes nothing"},
      {"0\n0\n0\n", "it's", "\"its\"", "an apostrophe: double quote marks around"},
      {"0\n0\n0\n", "a'b\"c", "a\\b\"c", "both quote marks"},
      {"0\n0\n0\n", "C:\\dir", "C:\\\\dir", "a backslash doubles"},
      {"0\n0\n0\n", "\x1b[2J\x07", "\\x1b2J\\x07", "control characters cannot reach the terminal"},
      {"0\n0\n0\n", "a\tb\r", "a\\tb\\r", "tab and carriage return"},
      {"0\n0\n0\n", "poem\xE2\x80\xA6", "poem\xE2\x80\xA6", "the ellipsis stands"},
      {"-3\n-0\n-99999999999999999999999\n", "neg", "neg", "negative counts draw nothing"},
      {" +0\n0_0\n\xD9\xA0\n", "x", "x", "other forms of zero"},
  };
  for (const auto& g : games) {
    SCOPED_TRACE(g.why);
    // There "No\r" would be read as "No" and decline the word, and "a\tb\r" would lose its last
    // character, so the password column would not hold.
    if (carriage_return_ends_lines && g.word.ends_with('\r')) {
      continue;  // the line's end there: a_carriage_return_before_the_line_feed_... below
    }
    // The input ends at the menu, so exactly one menu prompt is expected and the run still ends
    // with status 0.
    const program_result run = run_program(past_opening + g.counts + g.word + "\n");
    EXPECT_EQ(run.out, opening() + game_showing(g.password) + menu_prompt);
    EXPECT_EQ(run.err, "");
    EXPECT_EQ(run.status, 0);
  }
}

// The password is random, so only its make-up is checked. The three pools share no character, so
// 7, 5 and 3 add up to the asserted length of 15 only if nothing from outside the pools got in.
TEST(dialogue, password_holds_the_asked_characters_of_each_pool) {
  const program_result run = run_program(past_opening + "7\n5\n3\nNo\n");
  const std::string password = first_password_in(run.out);
  ASSERT_EQ(password.size(), 15u) << password;
  int letters = 0, symbols = 0, digits = 0;
  for (const char c : password) {
    // find gives npos for a character outside the pool, so each comparison adds 1 or 0 to its
    // counter.
    letters += std::string_view("abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ").find(c) !=
               std::string_view::npos;
    symbols += std::string_view("!#$%&()*+").find(c) != std::string_view::npos;
    digits += std::string_view("0123456789").find(c) != std::string_view::npos;
  }
  EXPECT_EQ(letters, 7);
  EXPECT_EQ(symbols, 5);
  EXPECT_EQ(digits, 3);
}

// The word loses its two apostrophes and gains two double quote marks, so it is 5 bytes long
// before and after: 60 drawn plus 5. The double quote mark is not among the symbols, so drawn
// characters cannot form the quoted word by chance.
TEST(dialogue, the_word_stays_whole_among_the_drawn_characters) {
  const program_result run = run_program(past_opening + "20\n20\n20\nZ'Q'Z\n");
  const std::string password = first_password_in(run.out);
  EXPECT_EQ(password.size(), 60u + 5u);
  EXPECT_NE(password.find("\"ZQZ\""), std::string::npos) << password;
}

// A carriage return right before the line feed is the answer's own on Linux and macOS, as typed;
// on Windows it belongs to the line's end, whose programs end lines with "\r\n", and the answer
// is what it is without it. A carriage return anywhere else, or last in the input with no line
// feed after it, is the answer's own everywhere.
TEST(dialogue, a_carriage_return_before_the_line_feed_is_the_answers_or_on_windows_the_line_ends) {
  // Spelled out here because these runs end at the repeated question with consent never given,
  // while opening() holds what is shown once it has passed.
  const std::string consent_twice =
      welcome_banner + "\n" + safety_notice + "\n" + consent_question + consent_question;
  const std::string game = past_opening + "0\n0\n0\n";
  const struct {
    std::string input;
    // The two columns differ only where the carriage return comes right before a line feed. With
    // "No\r\n" the word is either "No\r", shown as No\r, or "No", which declines and leaves the
    // password empty.
    std::string out_when_kept;
    std::string out_when_line_end;
    const char* why;
  } cases[] = {
      {"yes\r\n", consent_twice, opening(), "the consent: refused, or yes"},
      {"yes\r", consent_twice, consent_twice, "last, with no line feed: refused everywhere"},
      {game + "No\r\n", opening() + game_showing("No\\r") + menu_prompt,
       opening() + game_showing("") + menu_prompt, "the word: No and a carriage return, or No"},
      {game + "a\tb\r\n", opening() + game_showing("a\\tb\\r") + menu_prompt,
       opening() + game_showing("a\\tb") + menu_prompt, "the word's last carriage return"},
      {game + "a\rb\r\n", opening() + game_showing("a\\rb\\r") + menu_prompt,
       opening() + game_showing("a\\rb") + menu_prompt, "one within the word stays"},
      {game + "w\n\r\n", opening() + game_showing("w") + menu_prompt + menu_prompt,
       opening() + game_showing("w") + menu_prompt + letters_question,
       "the menu: asked again, or the next game"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.why);
    const program_result run = run_program(c.input);
    // One table serves both kinds of platform: the constant picks the column, so each row is run
    // everywhere.
    EXPECT_EQ(run.out, carriage_return_ends_lines ? c.out_when_line_end : c.out_when_kept);
    EXPECT_EQ(run.err, "");
    EXPECT_EQ(run.status, 0);
  }
}

TEST(dialogue, an_empty_menu_answer_starts_the_next_game_at_once) {
  // The blank line between "first" and the next "0" is the menu answer. The second game follows
  // the menu directly, without the banner or the consent question again.
  const program_result run = run_program(past_opening + "0\n0\n0\nfirst\n\n0\n0\n0\nsecond\n");
  EXPECT_EQ(run.out,
            opening() + game_showing("first") + menu_prompt + game_showing("second") + menu_prompt);
  EXPECT_EQ(run.status, 0);
}

// Each answer is sent twice and then an empty line, which gives three menu prompts. The letters
// question at the end shows that the empty line still starts a game after refusals.
TEST(dialogue, unrecognised_menu_answers_ask_again_and_write_nothing_else) {
  const struct {
    std::string answer;
    const char* why;
  } unrecognised[] = {
      {" ", "a single blank"},
      {"    ", "a line of blanks"},
      {"\t", "a tab"},
      {"\r", "a carriage return"},
      {"yes", "yes"},
      {"no", "no"},
      {"quit", "quit"},
      {"exit", "exit"},
      {"ii", "the advice letter twice"},
      {"i ", "the advice letter with a blank after"},
      {" I", "the advice letter with a blank before"},
      {"I\t", "the advice letter with a tab after"},
      {"info", "a longer word beginning with i"},
      {"\xC4\xB0", "the capital I with a dot above"},
      {"\xEF\xBC\xA9", "the full-width capital I"},
      {"\xFF", "a byte that is not UTF-8"},
  };
  for (const auto& u : unrecognised) {
    SCOPED_TRACE(u.why);
    // There a lone "\r" is an empty answer, which starts the next game instead of asking again.
    if (carriage_return_ends_lines && u.answer.ends_with('\r')) {
      continue;  // the line's end there: a_carriage_return_before_the_line_feed_... below
    }
    const program_result run =
        run_program(past_opening + "0\n0\n0\nw\n" + u.answer + "\n" + u.answer + "\n\n");
    EXPECT_EQ(run.out, opening() + game_showing("w") + menu_prompt + menu_prompt + menu_prompt +
                           letters_question);
    EXPECT_EQ(run.err, "");
    EXPECT_EQ(run.status, 0);
  }
}

TEST(dialogue, the_advice_answer_shows_the_page_then_the_next_game) {
  // Pins the length of the expected text itself, so a change to it is noticed here even if the
  // program's page changes in step.
  EXPECT_EQ(advice_page.size(), 583u);
  for (const std::string advice : {"i", "I"}) {
    // The line that leaves the page is not read as a menu answer: a second "i" does not show the
    // page again, and "no" does not stop the next game.
    for (const std::string the_end : {"", "i", "no", "123", "\xFF\xFE", "   "}) {
      SCOPED_TRACE(advice + " then " + the_end);
      const program_result run =
          run_program(past_opening + "0\n0\n0\nw\n" + advice + "\n" + the_end + "\n");
      EXPECT_EQ(run.out,
                opening() + game_showing("w") + menu_prompt + advice_page + letters_question);
      EXPECT_EQ(run.err, "");
      EXPECT_EQ(run.status, 0);
    }
  }
}

TEST(dialogue, the_advice_page_can_be_chosen_after_every_game) {
  std::string input = past_opening;
  std::string expected = opening();
  for (int round = 0; round < 5; ++round) {
    // Each round is three zero counts, the word, the advice letter, and an empty line that leaves
    // the page. Rounds 0, 2 and 4 use "i", rounds 1 and 3 use "I".
    input += "0\n0\n0\nw\n" + std::string(round % 2 ? "I" : "i") + "\n\n";
    expected += game_showing("w") + menu_prompt + advice_page;
  }
  const program_result run = run_program(input);
  EXPECT_EQ(run.out, expected + letters_question);
  EXPECT_EQ(run.status, 0);
}

TEST(dialogue, a_refused_count_gets_a_hint_and_the_same_question_again) {
  // Letters take 2. Symbols refuse "abc" and 1000001, one over the limit, then take 1. Numbers
  // refuse "1.5" and an empty line, then take 0. That makes three symbols questions, three numbers
  // questions and four hints.
  const program_result run = run_program(past_opening + "2\nabc\n1000001\n1\n1.5\n\n0\nNo\n");
  // The drawn password is unknown beforehand, so it is taken from the run's own output. That part
  // would match whatever was shown, which is why its length, 2 + 1 + 0, is checked separately.
  EXPECT_EQ(run.out, opening() + letters_question + symbols_question + symbols_question +
                         symbols_question + numbers_question + numbers_question + numbers_question +
                         word_question + shown(first_password_in(run.out)) + menu_prompt);
  EXPECT_EQ(run.err, count_hint + count_hint + count_hint + count_hint);
  EXPECT_EQ(first_password_in(run.out).size(), 3u) << "the earlier answers were kept";
}

// The limit itself is accepted without a hint; the test above has 1000001 refused.
TEST(dialogue, the_count_limit_is_one_million) {
  const program_result run = run_program(past_opening + "1000000\n0\n0\nNo\n");
  EXPECT_EQ(first_password_in(run.out).size(), 1000000u);
  EXPECT_EQ(run.err, "");
}

TEST(dialogue, a_word_that_is_not_utf8_gets_a_hint_and_the_question_again) {
  // The first word ends in a lead byte with no continuation byte. The second encodes a surrogate,
  // U+D800, which UTF-8 does not allow although its bytes have the right shape.
  const program_result run = run_program(past_opening + "0\n0\n0\nab\xC3\n\xED\xA0\x80\nok\n");
  EXPECT_EQ(run.out, opening() + letters_question + symbols_question + numbers_question +
                         word_question + word_question + word_question + shown("ok") + menu_prompt);
  EXPECT_EQ(run.err, word_hint + word_hint);
}

// A word one byte longer than the longest answer taken is dropped whole, with a hint of its own;
// the game goes on with the next answer.
TEST(dialogue, a_word_over_sixteen_mebibytes_gets_a_hint_and_the_question_again) {
  // 16 MiB is 16777216 bytes, so this word has 16777217.
  const std::string too_long((16u << 20) + 1, 'q');
  const program_result run = run_program(past_opening + "0\n0\n0\n" + too_long + "\nok\n");
  EXPECT_EQ(run.out, opening() + letters_question + symbols_question + numbers_question +
                         word_question + word_question + shown("ok") + menu_prompt);
  // A single hint, with the word question asked just twice, shows that the rest of the long line
  // is not taken as a further answer.
  EXPECT_EQ(run.err, long_word_hint);
}

// The longest word taken, one byte shorter than the one refused above. The letter q needs no
// escaping, so the password is the word's length plus the three drawn characters, and finding the
// word in it shows that none of them landed inside.
TEST(dialogue, a_word_of_sixteen_mebibytes_is_shown_whole) {
  const std::string word(16u << 20, 'q');
  const program_result run = run_program(past_opening + "1\n1\n1\n" + word + "\n");
  const std::string password = first_password_in(run.out);
  EXPECT_EQ(password.size(), word.size() + 3);
  EXPECT_NE(password.find(word), std::string::npos);
  EXPECT_EQ(run.status, 0);
}

}  // namespace
