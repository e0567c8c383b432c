// e2e_bad_input_test.cpp — bad input at every prompt: empty lines, invalid UTF-8, NUL bytes,
// 16 MiB lines, a last line without a line feed, the end of input, a closed or unreadable
// standard input, and a standard output that is closed or cannot be written.
#include <fcntl.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "support/child_process.hpp"
#include "support/full_device.hpp"
#include "support/live_program.hpp"
#include "support/program_system.hpp"
#include "support/prompts.hpp"
#include "support/run_program.hpp"
#include "support/texts.hpp"
#include "support/transcripts.hpp"

namespace {

using namespace std::string_literals;
using namespace texts;

constexpr std::size_t mib16 = std::size_t{16} << 20;

// Two games, every answer of its own prompt. With counts of 0 and the word "w" the whole
// output is the same on every run, so that two runs can be compared byte for byte.
struct prompt_stop {
  const char* name;
  std::string_view phrase;
};
constexpr prompt_stop stops[] = {
    {"consent", prompt_phrase::consent}, {"start", prompt_phrase::start},
    {"letters", prompt_phrase::letters}, {"symbols", prompt_phrase::symbols},
    {"numbers", prompt_phrase::numbers}, {"word", prompt_phrase::word},
    {"menu", prompt_phrase::menu},
};
constexpr std::size_t stop_count = std::size(stops);
const std::string answers[] = {"yes", "", "0", "0", "0", "w", "", "0", "0", "0", "w"};

// The answers before the prompt of `stop`, each with its line feed.
std::string reach(std::size_t stop) {
  std::string input;
  for (std::size_t i = 0; i < stop; ++i) {
    input += answers[i] + "\n";
  }
  return input;
}

// The answers after the one to the prompt of `stop`, to the end of the second game.
std::string rest_after(std::size_t stop) {
  std::string input;
  for (std::size_t i = stop + 1; i < std::size(answers); ++i) {
    input += answers[i] + "\n";
  }
  return input;
}

// The line the program writes when its output has failed with `error`.
std::string cannot_write(int error) {
  return "snorkelbun: cannot write standard output: "s + std::strerror(error) + "\n";
}

// The output of a run that answers everything well, and of runs whose input ends at each
// prompt.
struct clean_runs {
  program_result whole = run_program(reach(std::size(answers)));
  std::vector<program_result> ended_at;
  clean_runs() {
    for (std::size_t stop = 0; stop < stop_count; ++stop) {
      ended_at.push_back(run_program(reach(stop)));
    }
  }
};

const clean_runs& clean() {
  static const clean_runs runs;
  return runs;
}

// At the end of input at any prompt the program ends at once with status 0: it has written
// exactly what the full dialogue writes up to and with that prompt, and nothing after it.
TEST(bad_input, end_of_input_at_every_prompt_ends_the_program_at_once) {
  const std::string& whole = clean().whole.out;
  ASSERT_EQ(clean().whole.status, 0);
  std::size_t previous_end = 0;
  for (std::size_t stop = 0; stop < stop_count; ++stop) {
    SCOPED_TRACE(stops[stop].name);
    const program_result& ended = clean().ended_at[stop];
    EXPECT_EQ(ended.status, 0);
    EXPECT_EQ(ended.err, "");
    ASSERT_EQ(whole.compare(0, ended.out.size(), ended.out), 0) << "a prefix of the dialogue";
    EXPECT_NE(ended.out.find(stops[stop].phrase, previous_end), std::string::npos)
        << "ends with this prompt";
    previous_end = ended.out.size();
  }
}

TEST(bad_input, end_of_input_at_any_prompt_ends_the_program_quietly_after_what_it_wrote) {
  const std::string game = "0\n0\n0\nw\n";
  const struct {
    std::string input;
    std::string out;
    const char* why;
  } cases[] = {
      {"", welcome_banner + "\n" + safety_notice + "\n" + consent_question, "at the consent"},
      {"nope\n", opening(1).substr(0, opening(1).find(acknowledgement)), "after a refusal"},
      {"yes\n", opening(), "at the start prompt"},
      {past_opening, opening() + letters_question, "at the letters question"},
      {past_opening + "1\n", opening() + letters_question + symbols_question, "at symbols"},
      {past_opening + "1\n1\n", opening() + letters_question + symbols_question + numbers_question,
       "at numbers"},
      {past_opening + "1\n1\n1\n",
       opening() + letters_question + symbols_question + numbers_question + word_question,
       "at the word question"},
      {past_opening + game, opening() + game_showing("w") + menu_prompt, "at the menu"},
      {past_opening + game + "x\n", opening() + game_showing("w") + menu_prompt + menu_prompt,
       "at the menu after an unrecognised answer"},
      {past_opening + game + "i\n", opening() + game_showing("w") + menu_prompt + advice_page,
       "at the continue prompt"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.why);
    const program_result run = run_program(c.input);
    EXPECT_EQ(run.out, c.out);
    EXPECT_EQ(run.err, "");
    EXPECT_EQ(run.status, 0);
  }
}

enum class outcome { asked_again, asked_again_with_hint, taken };

struct bad_line {
  std::string line;  // with its line feed
  outcome expected;
  // For outcome::taken at the word prompt: the password the line gives.
  std::string password = "w";
  const char* why = "";
};

std::vector<bad_line> bad_lines_at(std::size_t stop) {
  const std::string name = stops[stop].name;
  const bool count = name == "letters" || name == "symbols" || name == "numbers";
  const std::string huge_zeros = std::string(mib16, '0') + "\n";
  const std::string huge_count = "1" + std::string(mib16, '0') + "\n";
  const std::string huge_text = std::string(mib16, 'y') + "\n";
  const std::string too_long = std::string(mib16 + 1, 'y') + "\n";
  const std::string not_utf8 = "\xff\xc0\xaf\xed\xa0\x80\n";
  if (name == "start") {
    return {{"\n", outcome::taken, "w", "any line starts"},
            {not_utf8, outcome::taken, "w", "invalid UTF-8 starts too"},
            {"\0\0\n"s, outcome::taken, "w", "NUL bytes start too"},
            {huge_text, outcome::taken, "w", "a 16 MiB line starts too"},
            {too_long, outcome::taken, "w", "a line over 16 MiB starts too"}};
  }
  if (count) {
    return {{"\n", outcome::asked_again_with_hint, "w", "an empty line is no count"},
            {not_utf8, outcome::asked_again_with_hint, "w", "invalid UTF-8"},
            {"0\0\n"s, outcome::asked_again_with_hint, "w", "a NUL byte after a digit"},
            {"\0"
             "0\n"s,
             outcome::asked_again_with_hint, "w", "a NUL byte before a digit"},
            {huge_text, outcome::asked_again_with_hint, "w", "16 MiB of letters"},
            {huge_count, outcome::asked_again_with_hint, "w", "a 16 MiB number is too large"},
            {huge_zeros, outcome::taken, "w", "16 MiB of zeros are the count 0"},
            {"0" + too_long, outcome::asked_again_with_hint, "w", "a line over 16 MiB is dropped"}};
  }
  if (name == "word") {
    return {{"\n", outcome::taken, "", "the empty word"},
            {not_utf8, outcome::asked_again_with_hint, "w", "invalid UTF-8"},
            {"w\xC3\n", outcome::asked_again_with_hint, "w", "a sequence cut short"},
            {"w\0\n"s, outcome::taken, "w\\x00", "a NUL byte is part of the word"},
            {huge_text, outcome::taken, huge_text.substr(0, mib16), "a 16 MiB word, whole"},
            {too_long, outcome::asked_again_with_hint, "w", "a word over 16 MiB is dropped"}};
  }
  // The consent question and the menu take one exact answer and ask again on anything else;
  // at the menu that answer is the empty line.
  std::vector<bad_line> lines = {
      {not_utf8, outcome::asked_again, "w", "invalid UTF-8"},
      {answers[stop] + "\0\n"s, outcome::asked_again, "w", "a NUL byte after the answer"},
      {"\0"s + answers[stop] + "\n", outcome::asked_again, "w", "a NUL byte before it"},
      {answers[stop] + "\r\n", carriage_return_ends_lines ? outcome::taken : outcome::asked_again,
       "w", "a carriage return after it: the answer's own, or on Windows the line end's"},
      {" " + answers[stop] + "\n", outcome::asked_again, "w", "a blank before it"},
      {huge_text, outcome::asked_again, "w", "a 16 MiB line"},
      {too_long, outcome::asked_again, "w", "a line over 16 MiB"}};
  if (!answers[stop].empty()) {
    lines.push_back({"\n", outcome::asked_again, "w", "an empty line"});
  }
  return lines;
}

// `output` with its first password, "w", replaced by `password`.
std::string with_first_password(std::string output, const std::string& password) {
  const std::size_t at = output.find(">>>>>> w <<<<<<");
  if (at != std::string::npos) {
    output.replace(at + 7, 1, password);
  }
  return output;
}

// After a bad line, a prompt that asks again writes its question once more and nothing else,
// with one hint line on standard error for a count or a word, and then goes on as if the line
// had not been there; a prompt that takes the line goes on as with the answer it stands for.
TEST(bad_input, bad_lines_at_every_prompt_are_asked_again_or_taken_and_nothing_is_lost) {
  for (std::size_t stop = 0; stop < stop_count; ++stop) {
    const std::string before = clean().ended_at[stop].out;
    for (const bad_line& bad : bad_lines_at(stop)) {
      SCOPED_TRACE(std::string(stops[stop].name) + ": " + bad.why);
      if (bad.expected == outcome::taken) {
        const program_result result = run_program(reach(stop) + bad.line + rest_after(stop));
        EXPECT_EQ(result.status, 0);
        EXPECT_EQ(result.err, "");
        EXPECT_TRUE(result.out == with_first_password(clean().whole.out, bad.password))
            << "goes on as with the answer the line stands for";
        continue;
      }
      // Asked again: the question, written once more, is what ended the output before.
      const program_result again = run_program(reach(stop) + bad.line);
      ASSERT_EQ(again.out.compare(0, before.size(), before), 0);
      const std::string question = again.out.substr(before.size());
      EXPECT_NE(question.find(stops[stop].phrase), std::string::npos) << "the same question";
      EXPECT_TRUE(before.size() >= question.size() &&
                  before.compare(before.size() - question.size(), question.size(), question) == 0)
          << "written exactly as before: " << question;
      const bool hint = bad.expected == outcome::asked_again_with_hint;
      EXPECT_EQ(std::count(again.err.begin(), again.err.end(), '\n'), hint ? 1 : 0) << again.err;
      EXPECT_TRUE(again.err.empty() || again.err.back() == '\n');

      const program_result result =
          run_program(reach(stop) + bad.line + answers[stop] + "\n" + rest_after(stop));
      EXPECT_EQ(result.status, 0);
      EXPECT_EQ(result.err, again.err);
      EXPECT_TRUE(result.out == before + question + clean().whole.out.substr(before.size()))
          << "goes on as if the bad line had not been there";
    }
  }
}

// A last line without a line feed counts as a line: the run goes exactly as with the line feed.
TEST(bad_input, a_last_line_without_a_line_feed_counts_as_a_line_at_every_prompt) {
  for (std::size_t stop = 0; stop < stop_count; ++stop) {
    const std::string answer = answers[stop].empty() ? "x" : answers[stop];
    for (const std::string& last : {answer, "0\0"s, std::string(mib16, '5')}) {
      SCOPED_TRACE(std::string(stops[stop].name) + ", last line of " + std::to_string(last.size()) +
                   " bytes");
      const program_result without = run_program(reach(stop) + last);
      const program_result with = run_program(reach(stop) + last + "\n");
      EXPECT_EQ(without.status, 0);
      EXPECT_EQ(without.status, with.status);
      EXPECT_TRUE(without.out == with.out);
      EXPECT_EQ(without.err, with.err);
    }
  }
}

TEST(bad_input, a_last_line_without_a_line_feed_is_taken_as_typed) {
  const struct {
    std::string input;
    std::string out;
    const char* why;
  } cases[] = {
      {"yes", opening(), "the consent"},
      {past_opening + "0\n0\n0\nlast", opening() + game_showing("last") + menu_prompt, "a word"},
      {past_opening + "0\n0\n0\nw\n\n5",
       opening() + game_showing("w") + menu_prompt + letters_question + symbols_question,
       "a count"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.why);
    const program_result run = run_program(c.input);
    EXPECT_EQ(run.out, c.out);
    EXPECT_EQ(run.status, 0);
  }
}

// A standard input that is closed, or that cannot be read (a folder), is a read error, not the
// end of input: one line on standard error says why, and the status is 1. The consent question
// was written before the read. Under Wine a Windows program finds a folder in both cases (Wine
// opens its working folder on a closed descriptor 0), which it cannot read (Wine's
// ERROR_INVALID_FUNCTION): the reason is then Wine's, and only the line's start is checked.
TEST(bad_input, a_closed_or_unreadable_standard_input_is_a_read_error) {
  const struct {
    input_stream in;
    int error;
  } cases[] = {{input_stream::closed, EBADF}, {input_stream::directory, EISDIR}};
  const std::string cannot_read = "snorkelbun: cannot read standard input: ";
  for (const auto& c : cases) {
    SCOPED_TRACE(std::strerror(c.error));
    const program_result result = run_program("", {.in = c.in});
    EXPECT_EQ(result.status, 1);
    if (program_is_for_windows) {
      EXPECT_EQ(result.err.rfind(cannot_read, 0), 0u) << result.err;
      EXPECT_EQ(std::count(result.err.begin(), result.err.end(), '\n'), 1) << result.err;
    } else {
      EXPECT_EQ(result.err, cannot_read + std::strerror(c.error) + "\n");
    }
    EXPECT_TRUE(result.out == clean().ended_at[0].out);
  }
}

// Input through a pipe that the other side closes while a prompt waits: the program ends at
// once with status 0, having written nothing after that prompt.
TEST(bad_input, a_pipe_closed_at_every_prompt_ends_the_program_at_once) {
  for (std::size_t stop = 0; stop < stop_count; ++stop) {
    SCOPED_TRACE(stops[stop].name);
    live_program program(live_program::wiring::pipes);
    for (std::size_t i = 0; i < stop; ++i) {
      ASSERT_TRUE(program.wait_for(stops[i].phrase));
      program.type(answers[i] + "\n");
    }
    ASSERT_TRUE(program.wait_for(stops[stop].phrase));
    program.close_input();
    const std::optional<child_end> end = program.wait_end();
    ASSERT_TRUE(end) << "still running after its input ended";
    EXPECT_EQ(end->status, 0);
    EXPECT_TRUE(program.output() == clean().ended_at[stop].out);
    EXPECT_EQ(program.errors(), "");
  }
}

// A standard output that is closed, or that is a full device, makes every write fail: the
// program ends at once with status 1, saying why on standard error, as a truncated password in
// a file would otherwise have no explanation.
TEST(bad_input, a_closed_or_full_standard_output_ends_the_program_with_status_1) {
  std::vector<output_stream> kinds = {output_stream::closed};
  if (have_full_device()) {
    kinds.push_back(output_stream::full_device);
  }
  for (const output_stream out : kinds) {
    SCOPED_TRACE(out == output_stream::closed ? "closed" : "/dev/full");
    const program_result result = run_program(reach(std::size(answers)), {.out = out});
    EXPECT_EQ(result.status, 1);
    EXPECT_EQ(result.err, cannot_write(out == output_stream::closed ? EBADF : ENOSPC));
  }
}

// A reader that is gone before the first write: SIGPIPE ends the program, or, with SIGPIPE
// ignored (and on Windows, which has no such signal), the failed write is said on standard error
// and the status is 1.
TEST(bad_input, a_closed_output_ends_a_long_session_with_a_failure_status) {
  for (const bool ignore_sigpipe : {false, true}) {
    SCOPED_TRACE(ignore_sigpipe ? "SIGPIPE ignored" : "SIGPIPE default");
    std::string input = past_opening;
    for (int i = 0; i < 1000; ++i) {
      input += "0\n0\n0\nw\n\n";
    }
    const program_result run =
        run_program(input, {.out = output_stream::broken_pipe, .ignore_sigpipe = ignore_sigpipe});
    const bool said = ignore_sigpipe || !program_has_sigpipe;
    EXPECT_EQ(run.status, said ? 1 : 128 + SIGPIPE);
    EXPECT_EQ(run.err, said ? cannot_write(EPIPE) : "");
  }
}

enum class failing_output { full_device, pipe_without_reader, pipe_closed_at_consent };

// The program makes each prompt visible itself before it waits for the answer, so it learns
// there that the output has failed, and ends. Were the prompt made visible only as a side
// effect of reading the input, or a failed write noticed only once an answer has come, the
// program would wait for a line that never comes: here the test holds the input pipe open and
// writes nothing to it but, in one case, the answer that leads to the failing write.
TEST(bad_input, a_failed_write_ends_the_program_with_status_1_while_its_input_stays_silent) {
  const struct {
    failing_output how;
    const char* why;
  } cases[] = {
      {failing_output::full_device, "standard output is /dev/full, at the consent question"},
      {failing_output::pipe_without_reader,
       "a pipe whose reader has gone, SIGPIPE ignored, at the consent question"},
      {failing_output::pipe_closed_at_consent,
       "a pipe whose reader goes away at the consent question, SIGPIPE ignored: after yes, at "
       "the start prompt"},
  };
  // Writing the answer to a program that has already ended fails instead of ending the test.
  std::signal(SIGPIPE, SIG_IGN);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.why);
    if (c.how == failing_output::full_device && !have_full_device()) {
      continue;
    }
    child_options options;
    options.ignore_sigpipe = true;
    std::optional<child_end> end;
    if (c.how == failing_output::pipe_closed_at_consent) {
      live_program program(live_program::wiring::pipes, options);
      EXPECT_TRUE(program.wait_for(prompt_phrase::consent, 10))
          << "the consent question was not shown";
      program.close_output();
      program.type("yes\n");
      end = program.wait_end(10);
    } else {
      int input[2];
      ASSERT_EQ(pipe(input), 0);
      child_streams streams;
      streams.in = input[0];
      if (c.how == failing_output::full_device) {
        streams.out = open(full_device_path, O_WRONLY);
      } else {
        int output[2];
        ASSERT_EQ(pipe(output), 0);
        close(output[0]);
        streams.out = output[1];
      }
      streams.err = open("/dev/null", O_WRONLY);
      const pid_t child = start_program(streams, options);
      for (const int fd : {streams.in, streams.out, streams.err}) {
        close(fd);
      }
      end = wait_program_for(child, 10);
      if (!end) {
        kill(child, SIGKILL);
        wait_program(child);
      }
      close(input[1]);
    }
    EXPECT_TRUE(end) << "still waiting for a line after its output failed";
    if (end) {
      EXPECT_EQ(end->status, 1);
    }
  }
}

// Standard output whose reader goes away while a prompt waits: the next write fails, and the
// program ends promptly, by SIGPIPE or, with SIGPIPE ignored (or none, on Windows), with status 1
// and the reason.
TEST(bad_input, an_output_pipe_closed_at_every_prompt_ends_the_program_promptly) {
  for (const bool ignore_sigpipe : {false, true}) {
    for (std::size_t stop = 0; stop < stop_count; ++stop) {
      SCOPED_TRACE(std::string(stops[stop].name) +
                   (ignore_sigpipe ? ", SIGPIPE ignored" : ", SIGPIPE by default"));
      child_options options;
      options.ignore_sigpipe = ignore_sigpipe;
      live_program program(live_program::wiring::pipes, options);
      for (std::size_t i = 0; i < stop; ++i) {
        ASSERT_TRUE(program.wait_for(stops[i].phrase));
        program.type(answers[i] + "\n");
      }
      ASSERT_TRUE(program.wait_for(stops[stop].phrase));
      program.close_output();
      program.type(answers[stop] + "\n" + rest_after(stop));
      const std::optional<child_end> end = program.wait_end();
      ASSERT_TRUE(end) << "still running with its output gone";
      const bool said = ignore_sigpipe || !program_has_sigpipe;
      EXPECT_EQ(end->status, said ? 1 : 128 + SIGPIPE);
      EXPECT_EQ(program.errors(), said ? cannot_write(EPIPE) : "");
    }
  }
}

}  // namespace
