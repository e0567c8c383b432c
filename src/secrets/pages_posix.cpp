// pages_posix.cpp — the secret buffers' pages on Linux and macOS: mmap, mlock, madvise.
#include "secrets/locked_pages.hpp"
#include "secrets/pages.hpp"

#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <iterator>

#include "secrets/wipe.hpp"

#if !defined(MAP_ANONYMOUS)
#define MAP_ANONYMOUS MAP_ANON
#endif

const std::string_view lock_limit = "RLIMIT_MEMLOCK";

std::size_t page_size() {
  static const std::size_t size = [] {
    const long reported = sysconf(_SC_PAGESIZE);
    return reported > 0 ? static_cast<std::size_t>(reported) : std::size_t{4096};
  }();
  return size;
}

// Anonymous pages, left out of core dumps where the system has MADV_DONTDUMP (Linux).
unsigned char* map_pages(std::size_t length) {
  void* const pages =
      mmap(nullptr, length, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (pages == MAP_FAILED) {
    return nullptr;
  }
#if defined(MADV_DONTDUMP)
  static_cast<void>(madvise(pages, length, MADV_DONTDUMP));
#endif
  return static_cast<unsigned char*>(pages);
}

// Locks the pages as they are first touched (MLOCK_ONFAULT), so that a large buffer of which a
// game uses a page costs one page: mlock fills in every page at once. Where the kernel lacks it
// (before Linux 4.4, or elsewhere), mlock. False when the lock is refused.
bool lock_pages(void* pages, std::size_t length) {
#if defined(__linux__) && defined(MLOCK_ONFAULT)
  if (mlock2(pages, length, MLOCK_ONFAULT) == 0) {
    return true;
  }
  if (errno != ENOSYS && errno != EINVAL) {
    return false;
  }
#endif
  return mlock(pages, length) == 0;
}

// Skips on Linux the pages not in memory while every lock has been given: locked pages never
// leave memory, so those not in it were never written and hold nothing but zeros, and wiping
// them would only fill them in. Within one page there is nothing to skip that a mincore call
// would not cost more than: a password of the command line's, its list and its random block, is
// wiped with no system call.
void wipe_pages(void* pages, std::size_t size, bool every_lock_given) noexcept {
#if defined(__linux__)
  if (every_lock_given && size > page_size()) {
    auto* const bytes = static_cast<unsigned char*>(pages);
    const std::size_t page = page_size();
    unsigned char resident[256];
    for (std::size_t at = 0; at < size;) {
      const std::size_t count = std::min(std::size(resident), (size - at + page - 1) / page);
      if (mincore(bytes + at, count * page, resident) != 0) {
        wipe(bytes + at, size - at);
        return;
      }
      for (std::size_t i = 0; i < count && at < size; ++i, at += page) {
        if ((resident[i] & 1) != 0) {
          wipe(bytes + at, std::min(page, size - at));
        }
      }
    }
    return;
  }
#else
  static_cast<void>(every_lock_given);
#endif
  wipe(pages, size);
}

void unmap_pages(void* pages, std::size_t length) noexcept {
  static_cast<void>(munmap(pages, length));
}
