// heap_use_test.cpp — a whole session keeps off the global heap: every secret is in locked pages.
//
// The program's secrets live in buffers of their own (secret_allocator), wiped before they are
// freed; nothing else of a session allocates at all, in the dialogue or in the password form, so
// no answer, word, password or random byte can be left behind in a block freed to the C library.
// This binary counts the calls of the global operator new to show it.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstddef>
#include <cstdlib>
#include <new>
#include <string>
#include <string_view>
#include <vector>

#include "command_line/command_line.hpp"
#include "command_line/password_form.hpp"
#include "dialogue/dialogue.hpp"
#include "random/os_random.hpp"
#include "support/open_descriptors.hpp"
#include "support/passwords.hpp"
#include "support/scratch_file.hpp"

namespace {

std::atomic<std::size_t> heap_allocations{0};

}  // namespace

// The global operator new of the test binary, counting; its other forms call this one. It and
// the deletes are kept out of line, so that the compiler, seeing a block of malloc() handed to
// operator delete, or one of operator new handed to free(), does not take it for a mismatch.
[[gnu::noinline]] void* operator new(std::size_t size) {
  ++heap_allocations;
  if (void* const block = std::malloc(size == 0 ? 1 : size)) {
    return block;
  }
  throw std::bad_alloc();
}
[[gnu::noinline]] void operator delete(void* block) noexcept {
  std::free(block);
}
[[gnu::noinline]] void operator delete(void* block, std::size_t) noexcept {
  std::free(block);
}

namespace {

// A session's descriptors: standard input from one file, standard output to another, standard
// error to /dev/null; closed when the test ends, however it ends.
struct session_files {
  session_files(const scratch_file& input, const scratch_file& output)
      : in(open_to_read(input.path)),
        out(open_to_write(output.path)),
        err(open_to_write(null_device)) {}
  ~session_files() {
    for (const int descriptor : {in, out, err}) {
      if (descriptor >= 0) {
        close(descriptor);
      }
    }
  }
  session_files(const session_files&) = delete;
  session_files& operator=(const session_files&) = delete;

  bool opened() const { return in >= 0 && out >= 0 && err >= 0; }

  const int in;
  const int out;
  const int err;
};

// Refused answers, a long word that grows the input buffer, a game with a word, the advice page,
// a game without one, a game of 70,000 characters, whose list is too large for the region of the
// secret pages and is mapped apart, and the end of input at the menu.
TEST(heap_use, a_whole_session_allocates_nothing_from_the_global_heap) {
  const std::string input = "yes\n\ntwelve\n3\n4\n\xff\n5\n" + std::string(300000, 'w') +
                            "\ni\n\n2\n2\n2\nit's mine\n\n1\n1\n1\nNo\n" +
                            "\n30000\n20000\n20000\nno\n";
  const scratch_file in_file(input);
  const scratch_file out_file;
  const session_files files(in_file, out_file);
  ASSERT_TRUE(files.opened());
  const std::size_t before = heap_allocations;
  const int status = run_dialogue({files.in, files.out, files.err}, fill_from_os);
  const std::size_t during = heap_allocations - before;
  EXPECT_EQ(status, 0);
  EXPECT_EQ(during, 0u) << "blocks the session took from the global heap";
  const std::string output = out_file.read();
  const std::vector<std::string_view> shown = passwords_in(output);
  ASSERT_EQ(shown.size(), 4u) << "the session played its four games";
  EXPECT_EQ(shown[0].size(), 12u + 300000u);
  EXPECT_EQ(shown[3].size(), 70000u);
  EXPECT_NE(output.find("WE RECOMMEND"), std::string::npos) << "and showed the advice page";
}

// The password form with a word, several passwords of every kind, read from a file: from the
// fixed pools, and from pools the options choose, a symbol set beyond ASCII among them, whose
// characters are spelled out into a buffer of their own; and passwords of 70,000 characters,
// whose lists are mapped apart from the region of the secret pages.
TEST(heap_use, the_password_form_allocates_nothing_from_the_global_heap) {
  const std::vector<std::string> argument_lists[] = {
      {"-l", "5", "-s", "3", "-n", "2", "-w", "-c", "3"},
      {"-l", "30000", "-s", "20000", "-n", "20000", "-w", "-c", "3"},
      {"-l", "5", "-s", "3", "-n", "2", "-w", "-c", "3", "--symbol-set=-\xe2\x82\xac",
       "--exclude=x", "--no-look-alikes"},
  };
  for (std::vector<std::string> words : argument_lists) {
    std::string shown_arguments;
    for (const std::string& word : words) {
      shown_arguments += word + " ";
    }
    SCOPED_TRACE(shown_arguments);
    const scratch_file in_file("a word of mine\n");
    const scratch_file out_file;
    std::vector<char*> arguments;
    for (std::string& word : words) {
      arguments.push_back(word.data());
    }
    const session_files files(in_file, out_file);
    ASSERT_TRUE(files.opened());
    const std::size_t before = heap_allocations;
    const command asked = answer_command_line(arguments, files.out, files.err);
    ASSERT_TRUE(asked.passwords) << "the arguments ask for passwords";
    const int status =
        write_passwords(*asked.passwords, {files.in, files.out, files.err}, fill_from_os);
    const std::size_t during = heap_allocations - before;
    EXPECT_EQ(status, 0);
    EXPECT_EQ(during, 0u) << "blocks the password form took from the global heap";
    const std::string output = out_file.read();
    EXPECT_EQ(std::count(output.begin(), output.end(), '\n'), 3) << output;
    EXPECT_NE(output.find("awordofmine"), std::string::npos) << output;
  }
}

}  // namespace
