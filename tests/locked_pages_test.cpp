// locked_pages_test.cpp — secret buffers start as zeros without being zeroed, cost only the pages
// written, and come back as zeros.
#include "secrets/locked_pages.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <vector>

#if defined(__linux__)
#include <sys/mman.h>
#include <unistd.h>
#endif

namespace {

std::size_t page() {
  return static_cast<std::size_t>(sysconf(_SC_PAGESIZE));
}

bool all_zero(const secret_bytes& bytes) {
  return std::all_of(bytes.begin(), bytes.end(), [](char c) { return c == 0; });
}

// Pages come back for reuse (up to 64 KiB) or anew: either way as zeros, whichever of their
// pages were written.
TEST(locked_pages, a_buffer_is_zeros_when_made_and_when_its_pages_come_back) {
  const struct {
    std::size_t size;
    const char* why;
  } rows[] = {
      {100, "less than a page"},
      {3 * page() + 5, "a few pages and a piece"},
      {std::size_t{64} * 1024, "the largest kept for reuse"},
      {std::size_t{1} << 20, "unmapped when freed"},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.why);
    for (int round = 0; round < 3; ++round) {
      secret_bytes buffer(row.size);
      EXPECT_TRUE(all_zero(buffer)) << "round " << round;
      // Written in some pages and not others: the first, one in the middle, the last byte.
      for (std::size_t at = 0; at < row.size; at += 2 * page()) {
        buffer[at] = 'x';
      }
      buffer.back() = 'y';
    }
  }
}

#if defined(__linux__)
// How many of the pages of `bytes` are in memory.
std::size_t resident_pages(const secret_bytes& bytes) {
  const std::size_t pages = (bytes.size() + page() - 1) / page();
  std::vector<unsigned char> resident(pages);
  if (mincore(const_cast<char*>(bytes.data()), pages * page(), resident.data()) != 0) {
    ADD_FAILURE() << "mincore";
  }
  return static_cast<std::size_t>(std::count_if(resident.begin(), resident.end(),
                                                [](unsigned char r) { return (r & 1) != 0; }));
}

// True where the kernel locks pages as they are touched (Linux 4.4 and later; not every emulator).
bool locks_on_fault() {
  void* const probe =
      mmap(nullptr, page(), PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (probe == MAP_FAILED) {
    return false;
  }
  const bool locked = mlock2(probe, page(), MLOCK_ONFAULT) == 0;
  munmap(probe, page());
  return locked;
}

TEST(locked_pages, a_large_buffer_costs_only_the_pages_written) {
  if (!locks_on_fault()) {
    GTEST_SKIP() << "mlock2(MLOCK_ONFAULT) is refused here: mlock fills in every page";
  }
  secret_bytes buffer(std::size_t{1} << 20);
  EXPECT_EQ(resident_pages(buffer), 0u) << "neither zeroed nor filled in when made";
  buffer[3 * page() + 7] = 'x';
  buffer[100 * page()] = 'y';
  EXPECT_EQ(resident_pages(buffer), 2u);
}
#endif

}  // namespace
