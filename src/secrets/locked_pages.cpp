// locked_pages.cpp — the pages of the secret buffers: mapped apart, locked, left out of dumps.
#include "secrets/locked_pages.hpp"

#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <iterator>
#include <mutex>

#include "secrets/wipe.hpp"

#if !defined(MAP_ANONYMOUS)
#define MAP_ANONYMOUS MAP_ANON
#endif

namespace {

std::size_t page_size() {
  static const std::size_t size = [] {
    const long reported = sysconf(_SC_PAGESIZE);
    return reported > 0 ? static_cast<std::size_t>(reported) : std::size_t{4096};
  }();
  return size;
}

// The whole pages that hold `size` bytes; at least one, so that every allocation has its own.
std::size_t mapped_length(std::size_t size) {
  const std::size_t page = page_size();
  return size == 0 ? page : (size - 1) / page * page + page;
}

// A few freed mappings of up to 64 KiB, wiped and still locked, kept for the next request of
// the same length: a game's element list and rendered word then cost no system call (mlock in
// particular is slow, draining the kernel's per-CPU page lists on every CPU).
class kept_mappings {
 public:
  void* take(std::size_t length) {
    const std::lock_guard<std::mutex> hold(mutex_);
    mapping* const found = std::find_if(
        std::begin(kept_), std::end(kept_),
        [length](const mapping& m) { return m.pages != nullptr && m.length == length; });
    if (found == std::end(kept_)) {
      return nullptr;
    }
    void* const pages = found->pages;
    *found = {};
    return pages;
  }
  // True when `pages` is kept, false when the caller is to unmap them.
  bool keep(void* pages, std::size_t length) {
    if (length > largest) {
      return false;
    }
    const std::lock_guard<std::mutex> hold(mutex_);
    mapping* const free = std::find_if(std::begin(kept_), std::end(kept_),
                                       [](const mapping& m) { return m.pages == nullptr; });
    if (free == std::end(kept_)) {
      return false;
    }
    *free = {pages, length};
    return true;
  }
  void unmap_all() {
    const std::lock_guard<std::mutex> hold(mutex_);
    for (mapping& m : kept_) {
      if (m.pages != nullptr) {
        static_cast<void>(munmap(m.pages, m.length));
      }
      m = {};
    }
  }

 private:
  static constexpr std::size_t largest = std::size_t{64} * 1024;
  struct mapping {
    void* pages = nullptr;
    std::size_t length = 0;
  };
  std::mutex mutex_;
  mapping kept_[4];
};

kept_mappings& kept() {
  static kept_mappings mappings;
  return mappings;
}

// The length of the first mapping whose lock was refused (0 while none was), and whether it has
// been taken to be said.
std::atomic<std::size_t> first_refused_lock{0};
std::atomic<bool> refusal_taken{false};

// Locks the pages as they are first touched (MLOCK_ONFAULT), so that a large buffer of which a
// game uses a page costs one page: mlock fills in every page at once. Where the kernel lacks it
// (before Linux 4.4, or elsewhere), mlock. False when the lock is refused.
bool lock(void* pages, std::size_t length) {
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

// Wipes the first `size` bytes at `pages`, skipping on Linux the pages of them not in memory
// while every lock has been given: locked pages never leave memory, so those not in it were
// never written and hold nothing but zeros, and wiping them would only fill them in. Within one
// page there is nothing to skip that a mincore call would not cost more than: a password of the
// command line's, its list and its random block, is wiped with no system call.
void wipe_written(void* pages, std::size_t size) noexcept {
#if defined(__linux__)
  if (first_refused_lock.load() == 0 && size > page_size()) {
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
#endif
  wipe(pages, size);
}

}  // namespace

void* map_secret_pages(std::size_t size) {
  if (size > static_cast<std::size_t>(-1) - page_size()) {
    throw std::bad_alloc();
  }
  const std::size_t length = mapped_length(size);
  if (void* const pages = kept().take(length)) {
    return pages;
  }
  void* const pages =
      mmap(nullptr, length, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (pages == MAP_FAILED) {
    throw std::bad_alloc();
  }
#if defined(MADV_DONTDUMP)
  static_cast<void>(madvise(pages, length, MADV_DONTDUMP));
#endif
  // Beyond RLIMIT_MEMLOCK the lock is refused and the pages stay as they are, swappable.
  if (!lock(pages, length)) {
    std::size_t none = 0;
    first_refused_lock.compare_exchange_strong(none, length);
  }
  return pages;
}

std::optional<std::size_t> take_lock_refusal() noexcept {
  const std::size_t length = first_refused_lock.load();
  if (length == 0 || refusal_taken.exchange(true)) {
    return std::nullopt;
  }
  return length;
}

void unmap_secret_pages(void* pages, std::size_t size) noexcept {
  if (pages == nullptr) {
    return;
  }
  wipe_written(pages, size);
  // Every byte the pages ever held was within `size`, so they are all zeros now.
  const std::size_t length = mapped_length(size);
  if (!kept().keep(pages, length)) {
    static_cast<void>(munmap(pages, length));
  }
}

void unmap_kept_secret_pages() noexcept {
  kept().unmap_all();
}
