// locked_pages_test.cpp — the secret pages: whole pages of zeros, locked within the limit, left
// out of core dumps, wiped before they are kept or unmapped, and kept only for their own length.
#include "secrets/locked_pages.hpp"

#include <sys/mman.h>
#include <sys/resource.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>

// The sanitizers' runtime makes mlock do nothing: what is locked cannot be checked there.
#if defined(__SANITIZE_ADDRESS__)
#define LOCKING_CHECKED 0
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define LOCKING_CHECKED 0
#endif
#endif
#if !defined(LOCKING_CHECKED)
#define LOCKING_CHECKED 1
#endif

namespace {

constexpr std::size_t kib = 1024;

std::size_t page() {
  return static_cast<std::size_t>(sysconf(_SC_PAGESIZE));
}

// True when every page of [at, at + length) is mapped: msync fails with ENOMEM on a range with
// a hole in it.
bool mapped(const void* at, std::size_t length) {
  return msync(const_cast<void*>(at), length, MS_ASYNC) == 0;
}

bool all_zeros(const void* at, std::size_t length) {
  const char* const bytes = static_cast<const char*>(at);
  return std::all_of(bytes, bytes + length, [](char c) { return c == '\0'; });
}

// How much this process has locked, in bytes, from /proc/self/status; nothing off Linux.
std::optional<std::size_t> locked_bytes() {
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line)) {
    if (line.rfind("VmLck:", 0) == 0) {
      return std::stoul(line.substr(6)) * kib;
    }
  }
  return std::nullopt;
}

// The VmFlags of the mapping that holds `at`, from /proc/self/smaps; nothing off Linux.
std::optional<std::string> vm_flags_of(const void* at) {
  const auto address = reinterpret_cast<std::uintptr_t>(at);
  std::ifstream smaps("/proc/self/smaps");
  std::string line;
  bool inside = false;
  while (std::getline(smaps, line)) {
    std::uintptr_t start = 0;
    std::uintptr_t end = 0;
    char dash = 0;
    std::istringstream range(line);
    if (range >> std::hex >> start >> dash >> end && dash == '-') {
      inside = start <= address && address < end;
    } else if (inside && line.rfind("VmFlags:", 0) == 0) {
      return line.substr(8) + " ";
    }
  }
  return std::nullopt;
}

// Why locked sizes cannot be checked here, or nothing when they can be for `more` bytes.
std::optional<std::string> locking_unchecked(std::size_t more) {
  if (!LOCKING_CHECKED) {
    return "the sanitizers' runtime makes mlock do nothing";
  }
  const std::optional<std::size_t> locked = locked_bytes();
  if (!locked) {
    return "no VmLck in /proc/self/status here";
  }
  rlimit allowed{};
  getrlimit(RLIMIT_MEMLOCK, &allowed);
  if (geteuid() != 0 && allowed.rlim_cur != RLIM_INFINITY && allowed.rlim_cur < *locked + more) {
    return "this user may lock only " + std::to_string(allowed.rlim_cur) + " bytes";
  }
  return std::nullopt;
}

// Every test starts with no pages kept from an earlier one, and leaves none behind.
class locked_pages : public ::testing::Test {
 protected:
  void SetUp() override { unmap_kept_secret_pages(); }
  void TearDown() override { unmap_kept_secret_pages(); }
};

// Each request gets whole pages of zeros of its own, as many as its bytes need and at least
// one; while the limit allows, all of them are locked, however large the mapping.
TEST_F(locked_pages, maps_and_locks_whole_pages_of_zeros) {
  const std::size_t p = page();
  const struct {
    std::size_t size;
    std::size_t pages;
    const char* why;
  } rows[] = {
      {0, 1, "nothing asked: still a page of its own"},
      {1, 1, "one byte"},
      {p, 1, "exactly a page"},
      {p + 1, 2, "a byte into the next page"},
      {64 * kib, 64 * kib / p, "the largest size kept for reuse"},
      {64 * kib + 1, 64 * kib / p + 1, "a byte more than that"},
      {3 * kib * kib, 3 * kib * kib / p, "as large as the largest password's list"},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.why);
    const std::size_t length = row.pages * p;
    const std::optional<std::string> unchecked = locking_unchecked(length);
    const std::optional<std::size_t> before = locked_bytes();
    void* const pages = map_secret_pages(row.size);
    ASSERT_NE(pages, nullptr);
    EXPECT_EQ(reinterpret_cast<std::uintptr_t>(pages) % p, 0u);
    EXPECT_TRUE(mapped(pages, length));
    EXPECT_TRUE(all_zeros(pages, length));
    if (unchecked) {
      std::cout << "locking not checked: " << *unchecked << "\n";
    } else {
      EXPECT_EQ(*locked_bytes() - *before, length);
      const std::optional<std::string> flags = vm_flags_of(pages);
      ASSERT_TRUE(flags);
      EXPECT_NE(flags->find(" lo "), std::string::npos) << *flags;
    }
    std::memset(pages, 's', row.size);
    unmap_secret_pages(pages, row.size);
    unmap_kept_secret_pages();
    EXPECT_FALSE(mapped(pages, length));
    if (!unchecked) {
      EXPECT_EQ(locked_bytes(), before) << "every page unlocked once unmapped";
    }
  }
}

#if defined(__linux__) && defined(MADV_DONTDUMP)
// Whether a page of the test's own, advised MADV_DONTDUMP, shows the "dd" flag in smaps.
bool dontdump_shows_in_smaps() {
  const long page = sysconf(_SC_PAGESIZE);
  void* const own = mmap(nullptr, static_cast<std::size_t>(page), PROT_READ | PROT_WRITE,
                         MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (own == MAP_FAILED) {
    return false;
  }
  const bool advised = madvise(own, static_cast<std::size_t>(page), MADV_DONTDUMP) == 0;
  const std::optional<std::string> flags = vm_flags_of(own);
  munmap(own, static_cast<std::size_t>(page));
  return advised && flags && flags->find(" dd ") != std::string::npos;
}
#endif

// Where the system can leave pages out of core dumps, it does so for every secret mapping,
// small or large: smaps shows them with the "dd" flag.
TEST_F(locked_pages, are_left_out_of_core_dumps) {
#if !defined(__linux__) || !defined(MADV_DONTDUMP)
  GTEST_SKIP() << "no MADV_DONTDUMP, or no /proc/self/smaps to see it in";
#else
  if (!dontdump_shows_in_smaps()) {
    GTEST_SKIP() << "this system does not show MADV_DONTDUMP in /proc/self/smaps (an emulator "
                    "such as qemu-user passes the advice on to no kernel)";
  }
  for (const std::size_t size : {std::size_t{1}, 64 * kib, kib * kib}) {
    SCOPED_TRACE(size);
    void* const pages = map_secret_pages(size);
    const std::optional<std::string> flags = vm_flags_of(pages);
    ASSERT_TRUE(flags);
    EXPECT_NE(flags->find(" dd "), std::string::npos) << *flags;
    unmap_secret_pages(pages, size);
  }
#endif
}

// A freed mapping of up to 64 KiB is wiped and kept, still mapped and locked, and serves the
// next request of its own length only: a smaller one gets pages of its own, so that no kept
// mapping is ever freed by less than its whole length. A larger one is unmapped at once.
TEST_F(locked_pages, a_freed_mapping_is_wiped_and_kept_for_its_own_length) {
  const std::size_t large = 64 * kib;
  const std::optional<std::string> unchecked = locking_unchecked(2 * large);
  const std::optional<std::size_t> before = locked_bytes();
  const auto locked_now = [&]() { return *locked_bytes() - *before; };

  void* const kept = map_secret_pages(large);
  std::memset(kept, 's', large);
  unmap_secret_pages(kept, large);
  ASSERT_TRUE(mapped(kept, large)) << "a freed 64 KiB mapping is kept";
  EXPECT_TRUE(all_zeros(kept, large)) << "a kept mapping is wiped first";

  void* const smaller = map_secret_pages(large - 1 - page());
  EXPECT_NE(smaller, kept) << "a kept mapping serves a smaller request";
  std::memset(smaller, 't', large - 1 - page());
  unmap_secret_pages(smaller, large - 1 - page());
  EXPECT_TRUE(all_zeros(smaller, large - page()));
  if (!unchecked) {
    EXPECT_EQ(locked_now(), 2 * large - page()) << "both kept, still locked";
  }

  void* const reused = map_secret_pages(large - 100);
  EXPECT_EQ(reused, kept) << "a request of the same length takes the kept mapping";
  EXPECT_TRUE(all_zeros(reused, large));
  unmap_secret_pages(reused, large - 100);

  void* const larger = map_secret_pages(large + 1);
  std::memset(larger, 'u', large + 1);
  unmap_secret_pages(larger, large + 1);
  EXPECT_FALSE(mapped(larger, large + page())) << "a larger mapping is unmapped at once";

  unmap_kept_secret_pages();
  EXPECT_FALSE(mapped(kept, page()));
  EXPECT_FALSE(mapped(smaller, page()));
  if (!unchecked) {
    EXPECT_EQ(locked_now(), 0u) << "no page is left behind, locked";
  } else {
    std::cout << "locking not checked: " << *unchecked << "\n";
  }
}

}  // namespace
