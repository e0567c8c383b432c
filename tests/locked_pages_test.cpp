// locked_pages_test.cpp — the secret pages: whole pages of zeros of their own, carved from one
// region locked once, or locked one by one under a small limit; left out of core dumps, wiped
// before they are kept or unmapped, and kept only for their own length; a buffer not zeroed when
// made, and only its pages written to in memory.
#include "secrets/locked_pages.hpp"

#if defined(_WIN32)
#include <windows.h>
#else
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/resource.h>
#include <unistd.h>
#endif

#if defined(__linux__)
#include <linux/capability.h>
#include <sys/syscall.h>
#endif

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "secrets/pages.hpp"
#include "support/lock_warning.hpp"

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
  return page_size();
}

// The bytes of the whole pages a request of `size` bytes gets: at least one page.
std::size_t pages_for(std::size_t size) {
  return std::max(std::size_t{1}, (size + page() - 1) / page()) * page();
}

// True when every page of [at, at + length) is mapped: msync fails with ENOMEM on a range with
// a hole in it; on Windows every region of the range is committed.
bool mapped(const void* at, std::size_t length) {
#if defined(_WIN32)
  const auto* const end = static_cast<const char*>(at) + length;
  for (const char* next = static_cast<const char*>(at); next < end;) {
    MEMORY_BASIC_INFORMATION region{};
    if (VirtualQuery(next, &region, sizeof region) == 0 || region.State != MEM_COMMIT) {
      return false;
    }
    next = static_cast<const char*>(region.BaseAddress) + region.RegionSize;
  }
  return true;
#else
  return msync(const_cast<void*>(at), length, MS_ASYNC) == 0;
#endif
}

bool all_zeros(const void* at, std::size_t length) {
  const char* const bytes = static_cast<const char*>(at);
  return std::all_of(bytes, bytes + length, [](char c) { return c == '\0'; });
}

// How much this process has locked, in bytes, from /proc/self/status; nothing off Linux (nor
// under Wine, whose /proc is the Linux process's, not the program's).
std::optional<std::size_t> locked_bytes() {
#if !defined(_WIN32)
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line)) {
    if (line.rfind("VmLck:", 0) == 0) {
      return std::stoul(line.substr(6)) * kib;
    }
  }
#endif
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
    return "no VmLck in /proc/self/status here, which Linux alone has";
  }
#if !defined(_WIN32)
  rlimit allowed{};
  getrlimit(RLIMIT_MEMLOCK, &allowed);
  if (geteuid() != 0 && allowed.rlim_cur != RLIM_INFINITY && allowed.rlim_cur < *locked + more) {
    return "this user may lock only " + std::to_string(allowed.rlim_cur) + " bytes";
  }
#else
  static_cast<void>(more);
#endif
  return std::nullopt;
}

// Every test starts with no pages kept from an earlier one, and leaves none behind.
class locked_pages : public ::testing::Test {
 protected:
  void SetUp() override { unmap_kept_secret_pages(); }
  void TearDown() override { unmap_kept_secret_pages(); }
};

// Each request gets whole pages of zeros of its own, as many as its bytes need and at least
// one; while the limit allows, all of them are locked, however large the mapping (with the
// region the first request maps, when it fits there).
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
      {64 * kib, 64 * kib / p, "a buffer of the console's"},
      {64 * kib + 1, 64 * kib / p + 1, "a byte more than that"},
      {3 * kib * kib, 3 * kib * kib / p, "as large as the largest password's list: apart"},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.why);
    const std::size_t length = row.pages * p;
    const std::optional<std::string> unchecked = locking_unchecked(length + kib * kib);
    const std::optional<std::size_t> before = locked_bytes();
    void* const pages = map_secret_pages(row.size);
    ASSERT_NE(pages, nullptr);
    EXPECT_EQ(reinterpret_cast<std::uintptr_t>(pages) % p, 0u);
    EXPECT_TRUE(mapped(pages, length));
    EXPECT_TRUE(all_zeros(pages, length));
    if (unchecked) {
      std::cout << "locking not checked: " << *unchecked << "\n";
    } else {
      EXPECT_GE(*locked_bytes() - *before, length);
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

// The buffers a run maps first, the console's two and the random block, and a game's element
// list and rendered word share the lock of the region the first of them is carved from: the
// first request locks room for them all, and the others are locked without adding any.
TEST_F(locked_pages, a_run_s_first_buffers_share_one_lock) {
  const struct {
    std::size_t size;
    const char* why;
  } rows[] = {
      {64 * kib, "the console's input"},    {64 * kib, "the console's output"},
      {64 * kib, "the random block"},       {100, "a small game's element list"},
      {30, "a small game's rendered word"},
  };
  std::size_t total = 0;
  for (const auto& row : rows) {
    total += pages_for(row.size);
  }
  const std::optional<std::string> unchecked = locking_unchecked(kib * kib);
  if (unchecked) {
    GTEST_SKIP() << "locking not checked: " << *unchecked;
  }
  const std::size_t before = *locked_bytes();
  std::optional<std::size_t> after_first;
  std::vector<void*> taken;
  for (const auto& row : rows) {
    SCOPED_TRACE(row.why);
    taken.push_back(map_secret_pages(row.size));
    const std::size_t locked = *locked_bytes() - before;
    if (!after_first) {
      after_first = locked;
      EXPECT_GE(locked, total) << "the first lock holds room for every one of them";
    }
    EXPECT_EQ(locked, *after_first) << "no lock of its own";
    const std::optional<std::string> flags = vm_flags_of(taken.back());
    ASSERT_TRUE(flags);
    EXPECT_NE(flags->find(" lo "), std::string::npos) << *flags;
  }
  for (std::size_t i = 0; i < taken.size(); ++i) {
    unmap_secret_pages(taken[i], rows[i].size);
  }
}

// However requests come, from the region, kept, or apart, each block starts on a page and no
// two of them share a page, however the last page of each is filled.
TEST_F(locked_pages, no_two_blocks_share_a_page) {
  const std::size_t p = page();
  const struct {
    std::size_t size;
    const char* why;
  } rows[] = {
      {64 * kib, "a console buffer"},
      {1, "a byte"},
      {0, "nothing"},
      {p, "a page"},
      {p + 1, "a page and a byte"},
      {64 * kib - 1, "a byte short of a console buffer"},
      {3 * p + 7, "a few pages and a piece"},
      {96 * kib, "more than the region has left"},
      {kib * kib, "too large for the region"},
      {1, "a byte again"},
  };
  std::vector<unsigned char*> taken;
  for (std::size_t i = 0; i < std::size(rows); ++i) {
    SCOPED_TRACE(rows[i].why);
    auto* const block = static_cast<unsigned char*>(map_secret_pages(rows[i].size));
    taken.push_back(block);
    EXPECT_EQ(reinterpret_cast<std::uintptr_t>(block) % p, 0u);
    const std::size_t length = pages_for(rows[i].size);
    EXPECT_TRUE(mapped(block, length));
    EXPECT_TRUE(all_zeros(block, length));
    std::memset(block, static_cast<int>('a' + i), rows[i].size);
    for (std::size_t j = 0; j < i; ++j) {
      const std::size_t other = pages_for(rows[j].size);
      EXPECT_TRUE(block + length <= taken[j] || taken[j] + other <= block)
          << "shares a page with " << rows[j].why;
    }
  }
  for (std::size_t i = 0; i < std::size(rows); ++i) {
    SCOPED_TRACE(rows[i].why);
    const auto written = static_cast<unsigned char>('a' + i);
    EXPECT_TRUE(std::all_of(taken[i], taken[i] + rows[i].size, [written](unsigned char c) {
      return c == written;
    })) << "overwritten by a later block";
    unmap_secret_pages(taken[i], rows[i].size);
  }
}

// A freed block is wiped and kept, still mapped and locked, and serves the next request of its
// own length only (the same number of pages): one of another length gets other pages, so that
// no kept block is ever freed by less than its whole length. A request too large for the region
// gets a mapping of its own, unmapped at once when freed.
TEST_F(locked_pages, a_freed_block_is_wiped_and_kept_for_its_own_length) {
  const std::size_t p = page();
  const struct {
    std::size_t first;
    std::size_t next;
    bool same_pages;
    const char* why;
  } rows[] = {
      {64 * kib, 64 * kib - 100, true, "the same pages, fewer bytes"},
      {100, p, true, "one page each"},
      {64 * kib, 64 * kib - p - 1, false, "a page fewer"},
      {p, p + 1, false, "a page more"},
      {2 * p, p, false, "half the pages"},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.why);
    const std::size_t length = pages_for(row.first);
    const std::optional<std::string> unchecked = locking_unchecked(kib * kib);
    const std::optional<std::size_t> before = locked_bytes();
    void* const freed = map_secret_pages(row.first);
    const std::optional<std::size_t> locked = locked_bytes();
    std::memset(freed, 's', row.first);
    unmap_secret_pages(freed, row.first);
    ASSERT_TRUE(mapped(freed, length)) << "a freed block is kept";
    EXPECT_TRUE(all_zeros(freed, length)) << "a kept block is wiped first";
    if (!unchecked) {
      EXPECT_EQ(locked_bytes(), locked) << "a kept block stays locked";
    }
    void* const next = map_secret_pages(row.next);
    EXPECT_EQ(next == freed, row.same_pages);
    EXPECT_TRUE(all_zeros(next, row.next));
    std::memset(next, 't', row.next);
    unmap_secret_pages(next, row.next);
    unmap_kept_secret_pages();
    EXPECT_FALSE(mapped(freed, p));
    EXPECT_FALSE(mapped(next, p));
    if (!unchecked) {
      EXPECT_EQ(locked_bytes(), before) << "no page is left behind, locked";
    }
  }

  void* const apart = map_secret_pages(kib * kib);
  std::memset(apart, 'u', kib * kib);
  unmap_secret_pages(apart, kib * kib);
  EXPECT_FALSE(mapped(apart, p)) << "a mapping of its own is unmapped at once";

  void* const in_use = map_secret_pages(100);
  unmap_kept_secret_pages();
  EXPECT_TRUE(mapped(in_use, p)) << "the region stays while a block of it is in use";
  unmap_secret_pages(in_use, 100);
  unmap_kept_secret_pages();
  EXPECT_FALSE(mapped(in_use, p));
}

#if defined(__linux__)
// Gives up CAP_IPC_LOCK, with which root locks beyond any limit; false when it cannot.
bool give_up_locking_beyond_the_limit() {
  __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
  __user_cap_data_struct data[_LINUX_CAPABILITY_U32S_3]{};
  if (syscall(SYS_capget, &header, data) != 0) {
    return false;
  }
  const auto bit = static_cast<std::uint32_t>(1) << (CAP_IPC_LOCK % 32);
  data[CAP_IPC_LOCK / 32].effective &= ~bit;
  data[CAP_IPC_LOCK / 32].permitted &= ~bit;
  return syscall(SYS_capset, &header, data) == 0;
}

// Under a limit of `limit` bytes and without CAP_IPC_LOCK, maps buffers of `sizes` with the
// refusals said on a pipe, writes on standard error which of them were locked, a letter each (y
// or n), followed by ! where the pipe held a warning by the time the buffer was handed out, and
// the KiB the warning named (none without one), "locked yyn!y warned 64", and ends.
[[noreturn]] void map_under_limit(std::size_t limit, const std::vector<std::size_t>& sizes) {
  const rlimit allowed{limit, limit};
  int warnings[2];
  if (setrlimit(RLIMIT_MEMLOCK, &allowed) != 0 || !give_up_locking_beyond_the_limit() ||
      pipe(warnings) != 0 || fcntl(warnings[0], F_SETFL, O_NONBLOCK) != 0) {
    std::fputs("the limit cannot be set", stderr);
    _exit(1);
  }
  warn_of_refused_locks_on(warnings[1]);
  std::string locked;
  std::string warned;
  for (const std::size_t size : sizes) {
    const std::optional<std::string> flags = vm_flags_of(map_secret_pages(size));
    locked += flags && flags->find(" lo ") != std::string::npos ? 'y' : 'n';
    char text[512];
    const ssize_t got = read(warnings[0], text, sizeof text);
    if (got > 0) {
      locked += '!';
      warned.append(text, static_cast<std::size_t>(got));
    }
  }
  const std::string said = lock_warning_kib(warned).value_or(warned.empty() ? "none" : warned);
  std::fprintf(stderr, "locked %s warned %s", locked.c_str(), said.c_str());
  _exit(0);
}

// Under a limit too small for the region's one lock, each block is locked as it is carved, as a
// mapping of its own would be: the buffers that fit within the limit are locked, the others
// refused, and the first refusal is said at once, before the buffer is handed out, naming its
// length; the later ones say nothing.
TEST_F(locked_pages, under_a_small_limit_each_block_is_locked_alone) {
  if (!LOCKING_CHECKED) {
    GTEST_SKIP() << "the sanitizers' runtime makes mlock do nothing";
  }
  const std::size_t big = pages_for(64 * kib);
  const std::size_t small = page();
  const struct {
    std::size_t limit;
    std::vector<std::size_t> sizes;
    const char* locked;
    std::size_t refused;
    const char* why;
  } rows[] = {
      {big,
       {64 * kib, 64 * kib, 64 * kib, 100, 30},
       "yn!nnn",
       big,
       "64 KiB, as older systems and containers allow: the first buffer alone"},
      {0, {100, 64 * kib}, "n!n", small, "nothing: the first one refused"},
      {big + 2 * small,
       {64 * kib, 100, 64 * kib, 30},
       "yyn!y",
       big,
       "each locked while it fits, a refused one skipped"},
      {kib * kib, {64 * kib, 64 * kib, 64 * kib, 100, 30}, "yyyyy", 0, "room for the region"},
  };
  // Each row in a child process of its own. A refusal is said once per run, so the child of a
  // process that had a lock refused before this test cannot say its own: the warning is checked
  // when the test has its process to itself, as each test has under ctest.
  const bool alone = testing::UnitTest::GetInstance()->test_to_run_count() == 1;
  if (!alone) {
    std::cout << "the warning is not checked: other tests run in this process\n";
  }
  rlimit allowed{};
  getrlimit(RLIMIT_MEMLOCK, &allowed);
  for (const auto& row : rows) {
    SCOPED_TRACE(row.why);
    if (geteuid() != 0 && allowed.rlim_max != RLIM_INFINITY && allowed.rlim_max < row.limit) {
      std::cout << "skipped: this user may not lock " << row.limit << " bytes\n";
      continue;
    }
    std::string seen = "^locked ";
    for (const char letter : std::string_view(row.locked)) {
      seen += letter;
      if (letter == '!' && !alone) {
        seen += '?';
      }
    }
    seen.append(" warned ")
        .append(!alone        ? "([0-9]+|none)"
                : row.refused ? std::to_string((row.refused + kib - 1) / kib)
                              : "none")
        .append("$");
    EXPECT_EXIT(map_under_limit(row.limit, row.sizes), testing::ExitedWithCode(0), seen);
  }
}
#endif

// Pages come back for reuse (from the region) or anew: either way as zeros, whichever of their
// pages were written, although a new buffer is not zeroed when it is made.
TEST_F(locked_pages, a_buffer_is_zeros_when_made_and_when_its_pages_come_back) {
  const struct {
    std::size_t size;
    const char* why;
  } rows[] = {
      {100, "less than a page"},
      {3 * page() + 5, "a few pages and a piece"},
      {64 * kib, "a console buffer's size"},
      {kib * kib, "apart, unmapped when freed"},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.why);
    for (int round = 0; round < 3; ++round) {
      secret_bytes buffer(row.size);
      EXPECT_TRUE(all_zeros(buffer.data(), buffer.size())) << "round " << round;
      // Written in some pages and not others: every other page, and the last byte.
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
    ADD_FAILURE() << "mincore: " << std::strerror(errno);
  }
  return static_cast<std::size_t>(std::count_if(resident.begin(), resident.end(),
                                                [](unsigned char r) { return (r & 1) != 0; }));
}

// True where the kernel locks pages as they are touched (Linux 4.4 and later; not every
// emulator).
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

// A large buffer is neither zeroed nor filled in by its lock when made: it costs only the pages
// written to.
TEST_F(locked_pages, a_large_buffer_costs_only_the_pages_written) {
  if (!locks_on_fault()) {
    GTEST_SKIP() << "mlock2(MLOCK_ONFAULT) is refused here: mlock fills in every page";
  }
  secret_bytes buffer(kib * kib);
  EXPECT_EQ(resident_pages(buffer), 0u) << "neither zeroed nor filled in when made";
  buffer[3 * page() + 7] = 'x';
  buffer[100 * page()] = 'y';
  EXPECT_EQ(resident_pages(buffer), 2u);
}
#endif

}  // namespace
