// e2e_out_of_memory_test.cpp — too little memory, from the first allocation on: one line on
// standard error and status 1.

#include <gtest/gtest.h>

#include <csignal>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "support/address_space_limit.hpp"
#include "support/child_process.hpp"
#include "support/lock_warning.hpp"

namespace {

// The two forms a run can take, and the input that brings each to the word.
struct form_of_run {
  const char* why;
  std::vector<std::string> arguments;
  std::string before_word;
};
const form_of_run forms[] = {
    {"the dialogue", {}, "yes\n\n0\n0\n0\n"},
    {"the password form", {"--word"}, ""},
};

// With too little address space for the largest word (16 MiB of control characters, each
// shown as a four-character escape), the program says it is out of memory and ends with
// status 1, in either form; under the same limit a short word plays as usual.
TEST(out_of_memory, is_one_line_and_status_1) {
  SKIP_UNLESS_ADDRESS_SPACE_CAN_BE_LIMITED();
  const struct {
    std::string word;
    int status;
    std::string errors;
  } cases[] = {
      {"w", 0, ""},
      {std::string(16u << 20, '\x01'), 1, "snorkelbun: out of memory\n"},
  };
  for (const form_of_run& form : forms) {
    for (const auto& c : cases) {
      SCOPED_TRACE(std::string(form.why) + ", a word of " + std::to_string(c.word.size()));
      child_options options;
      options.arguments = form.arguments;
      options.address_space_limit = std::uint64_t{48} << 20;
      const run_on_files_result run = run_on_files(form.before_word + c.word + "\n", options);
      EXPECT_EQ(run.end.status, c.status);
      EXPECT_EQ(without_lock_warning(run.err), c.errors);
    }
  }
}

// Running out of memory is reported from the program's first allocation on, the console's own
// buffers included, in either form. Under every address-space limit from the smallest that
// admits the program (it answers --version, which allocates nothing) up to one that lets it
// play, page by page, the program either plays, or says it is out of memory with status 1. The
// one other end allowed is the C++ runtime's own, before main: under the smallest limits its
// start-up cannot get the memory it keeps for throwing exceptions, and a throw then ends the
// program with std::terminate; but no std::bad_alloc may ever escape uncaught, nor be told by
// its name.
TEST(out_of_memory, is_said_from_the_first_allocation_on) {
  SKIP_UNLESS_ADDRESS_SPACE_CAN_BE_LIMITED();
  // The program's status and standard error with `arguments` and `input`, under `limit` bytes
  // of address space.
  const auto run_limited = [](std::uint64_t limit, const std::vector<std::string>& arguments,
                              const std::string& input) {
    child_options options;
    options.address_space_limit = limit;
    options.arguments = arguments;
    const run_on_files_result run = run_on_files(input, options, false);
    return std::pair{run.end.status, run.err};
  };
  constexpr std::uint64_t page = 4096;
  std::uint64_t too_small = 0;
  std::uint64_t admitted = std::uint64_t{256} << 20;
  ASSERT_EQ(run_limited(admitted, {"--version"}, "").first, 0) << "--version runs in 256 MiB";
  while (admitted - too_small > page) {
    const std::uint64_t middle = (too_small + admitted) / 2 / page * page;
    (run_limited(middle, {"--version"}, "").first == 0 ? admitted : too_small) = middle;
  }
  for (const form_of_run& form : forms) {
    SCOPED_TRACE(form.why);
    int out_of_memory = 0;
    for (std::uint64_t limit = admitted;; limit += page) {
      ASSERT_LT(limit, admitted + (std::uint64_t{16} << 20)) << "no game within 16 MiB more";
      const auto [status, errors] = run_limited(limit, form.arguments, form.before_word + "w\n");
      SCOPED_TRACE(std::to_string((limit - admitted) / page) + " pages above the smallest limit");
      if (status == 0) {
        EXPECT_EQ(errors, "");
        break;
      }
      if (status == 1) {
        EXPECT_EQ(errors, "snorkelbun: out of memory\n");
        ++out_of_memory;
      } else {
        EXPECT_EQ(status, 128 + SIGABRT) << errors;
        EXPECT_EQ(errors.find("bad_alloc"), std::string::npos) << errors;
      }
    }
    EXPECT_GT(out_of_memory, 0) << "no limit left the program short of memory after its start";
  }
}

}  // namespace
