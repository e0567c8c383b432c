// vdso_getrandom_test.cpp — getrandom through the vDSO: found where it is, bytes from it, the
// system call where it is not.
#include "random/vdso_getrandom.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdint>
#include <string>
#include <thread>
#include <vector>

#include "random/linux_random.hpp"

#if defined(__linux__)

#include <dlfcn.h>
#include <sys/auxv.h>
#include <sys/random.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

const void* vdso_image() {
  return reinterpret_cast<const void*>(getauxval(AT_SYSINFO_EHDR));
}

// The x86 vDSO's names for its functions; the others name theirs differently.
#if defined(__x86_64__)
#define VDSO_TESTS_NAMES 1
#endif

#if defined(VDSO_TESTS_NAMES)
// The dynamic loader's own answer for `name` in the vDSO, or nullptr where it cannot give one.
void* loader_answer(const char* name, const char* version) {
  void* const vdso = dlopen("linux-vdso.so.1", RTLD_NOW | RTLD_NOLOAD);
  if (vdso == nullptr) {
    return nullptr;
  }
  void* const found = dlvsym(vdso, name, version);
  dlclose(vdso);
  return found;
}

TEST(vdso_getrandom, finds_a_function_where_the_dynamic_loader_finds_it) {
  ASSERT_NE(vdso_image(), nullptr) << "the kernel maps a vDSO into every process";
  const struct {
    const char* name;
    const char* version;
    bool found;
    const char* why;
  } rows[] = {
      {"__vdso_clock_gettime", "LINUX_2.6", true, "in every x86-64 vDSO"},
      {"__vdso_getcpu", "LINUX_2.6", true, "another, elsewhere in the table"},
      {"__vdso_clock_gettime", "LINUX_2.5", false, "the right name in a version it does not have"},
      {"__vdso_nothing_of_the_kind", "LINUX_2.6", false, "a name it does not have"},
      {"clock_gettime", "LINUX_2.6", true, "its weak alias"},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.why);
    void* const found = find_vdso_function(vdso_image(), row.name, row.version);
    EXPECT_EQ(found != nullptr, row.found);
    if (void* const expected = loader_answer(row.name, row.version); row.found && expected) {
      EXPECT_EQ(found, expected) << "the same address";
    }
  }
  EXPECT_EQ(find_vdso_function(nullptr, "__vdso_clock_gettime", "LINUX_2.6"), nullptr);
}
#endif

// The vDSO's getrandom, or nullptr where this kernel has none (before Linux 6.11).
getrandom_function through_vdso() {
#if defined(VDSO_TESTS_NAMES)
  const getrandom_function call =
      getrandom_through_vdso(vdso_image(), "__vdso_getrandom", "LINUX_2.6");
  return call == getrandom ? nullptr : call;
#else
  return nullptr;
#endif
}

bool all_zero(const std::vector<std::uint8_t>& bytes) {
  return std::all_of(bytes.begin(), bytes.end(), [](std::uint8_t b) { return b == 0; });
}

TEST(vdso_getrandom, gives_the_bytes_asked_for_in_one_call) {
  const getrandom_function call = through_vdso();
  if (call == nullptr) {
    GTEST_SKIP() << "this kernel's vDSO has no getrandom";
  }
  for (const std::size_t size : {std::size_t{1} << 20, std::size_t{4096}, std::size_t{31}}) {
    SCOPED_TRACE(size);
    std::vector<std::uint8_t> first(size);
    std::vector<std::uint8_t> second(size);
    ASSERT_EQ(call(first.data(), size, 0), static_cast<ssize_t>(size));
    ASSERT_EQ(call(second.data(), size, 0), static_cast<ssize_t>(size));
    EXPECT_FALSE(all_zero(first));
    EXPECT_NE(first, second);
  }
  // Flags the vDSO does not know go to the kernel, whose refusal comes back in errno.
  std::array<std::uint8_t, 16> out{};
  errno = 0;
  EXPECT_EQ(call(out.data(), out.size(), 0x4000), -1);
  EXPECT_EQ(errno, EINVAL);
}

// Each thread has a state of its own: threads drawing at once all get their bytes, and
// different ones.
TEST(vdso_getrandom, threads_draw_at_once_each_with_its_own_state) {
  const getrandom_function call = through_vdso();
  if (call == nullptr) {
    GTEST_SKIP() << "this kernel's vDSO has no getrandom";
  }
  constexpr std::size_t size = std::size_t{64} * 1024;
  std::vector<std::vector<std::uint8_t>> drawn(4, std::vector<std::uint8_t>(size));
  std::vector<ssize_t> got(drawn.size());
  std::vector<std::thread> threads;
  for (std::size_t t = 0; t < drawn.size(); ++t) {
    threads.emplace_back([&, t] {
      for (int round = 0; round < 20; ++round) {
        got[t] = call(drawn[t].data(), size, 0);
      }
    });
  }
  for (std::thread& thread : threads) {
    thread.join();
  }
  for (std::size_t t = 0; t < drawn.size(); ++t) {
    SCOPED_TRACE(t);
    EXPECT_EQ(got[t], static_cast<ssize_t>(size));
    for (std::size_t other = 0; other < t; ++other) {
      EXPECT_NE(drawn[t], drawn[other]);
    }
  }
}

// A child of fork must not repeat its parent's bytes: the state is mapped as the kernel asks,
// so that the child's copy starts empty and takes a key of its own.
TEST(vdso_getrandom, a_child_of_fork_does_not_repeat_its_parents_bytes) {
  const getrandom_function call = through_vdso();
  if (call == nullptr) {
    GTEST_SKIP() << "this kernel's vDSO has no getrandom";
  }
  // Large enough for the parent to have its state.
  std::vector<std::uint8_t> warm(std::size_t{64} * 1024);
  ASSERT_EQ(call(warm.data(), warm.size(), 0), static_cast<ssize_t>(warm.size()));
  int pipe_ends[2];
  ASSERT_EQ(pipe(pipe_ends), 0);
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  std::array<std::uint8_t, 32> mine{};
  const bool drawn = call(mine.data(), mine.size(), 0) == static_cast<ssize_t>(mine.size());
  if (child == 0) {
    _exit(drawn &&
                  write(pipe_ends[1], mine.data(), mine.size()) == static_cast<ssize_t>(mine.size())
              ? 0
              : 1);
  }
  close(pipe_ends[1]);
  std::array<std::uint8_t, 32> childs{};
  EXPECT_EQ(read(pipe_ends[0], childs.data(), childs.size()), static_cast<ssize_t>(childs.size()));
  close(pipe_ends[0]);
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  EXPECT_TRUE(drawn);
  EXPECT_NE(mine, childs);
}

// Without the function in the vDSO, the system call; the source draws through it as before.
TEST(vdso_getrandom, is_the_system_call_where_the_vdso_has_no_getrandom) {
  const struct {
    const void* image;
    const char* name;
    const char* why;
  } rows[] = {
      {nullptr, "__vdso_getrandom", "no vDSO"},
      {vdso_image(), "__vdso_no_getrandom_here", "a vDSO without the function"},
      {vdso_image(), nullptr, "a CPU the program knows no name for"},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.why);
    const getrandom_function call = getrandom_through_vdso(row.image, row.name, "LINUX_2.6");
    EXPECT_EQ(call, getrandom);
    linux_random source(call, "/dev/urandom", "/dev/random");
    std::vector<std::uint8_t> out(100000);
    source.fill(out);
    EXPECT_FALSE(source.reads_device());
    EXPECT_FALSE(all_zero(out));
  }
}

}  // namespace

#endif
