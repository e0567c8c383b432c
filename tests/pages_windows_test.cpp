// pages_windows_test.cpp — Windows' secret pages: committed zeros, and locked beyond the
// working set a process starts with, which is raised for them.
#include "secrets/pages.hpp"

#include <windows.h>

#include <psapi.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

namespace {

// How many of the `count` pages at `pages` the system shows locked in the working set, or
// nothing where it shows no page locked at all, not even one the test locks itself (Wine).
std::optional<std::size_t> locked_pages_shown(const unsigned char* pages, std::size_t count) {
  std::vector<PSAPI_WORKING_SET_EX_INFORMATION> info(count);
  for (std::size_t i = 0; i < count; ++i) {
    info[i].VirtualAddress = const_cast<unsigned char*>(pages) + i * page_size();
  }
  if (QueryWorkingSetEx(GetCurrentProcess(), info.data(),
                        static_cast<DWORD>(info.size() * sizeof info[0])) == 0) {
    return std::nullopt;
  }
  const auto locked = static_cast<std::size_t>(std::count_if(
      info.begin(), info.end(), [](const auto& page) { return page.VirtualAttributes.Locked; }));
  return locked > 0 ? std::optional(locked) : std::nullopt;
}

// A lock of 8 MiB, many times the working set's minimum a process starts with (some 200 KiB),
// is given: the minimum is raised for it. Where the system shows locked pages, every one is.
TEST(pages_windows, a_lock_beyond_the_first_working_set_is_given) {
  constexpr std::size_t length = std::size_t{8} << 20;
  unsigned char* const pages = map_pages(length);
  ASSERT_NE(pages, nullptr);
  EXPECT_TRUE(std::all_of(pages, pages + length, [](unsigned char c) { return c == 0; }));
  EXPECT_TRUE(lock_pages(pages, length));
  SIZE_T least = 0;
  SIZE_T most = 0;
  ASSERT_NE(GetProcessWorkingSetSize(GetCurrentProcess(), &least, &most), 0);
  EXPECT_GE(least, length);
  const std::size_t count = length / page_size();
  if (const std::optional<std::size_t> locked = locked_pages_shown(pages, count)) {
    EXPECT_EQ(*locked, count);
  } else {
    std::cout << "not checked page by page: this system shows no page locked (QueryWorkingSetEx)\n";
  }
  wipe_pages(pages, length, true);
  unmap_pages(pages, length);
  MEMORY_BASIC_INFORMATION region{};
  ASSERT_NE(VirtualQuery(pages, &region, sizeof region), 0u);
  EXPECT_EQ(region.State, static_cast<DWORD>(MEM_FREE)) << "unmapped";
}

}  // namespace
