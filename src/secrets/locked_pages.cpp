// locked_pages.cpp — the secret buffers' pages: carved from one locked region or mapped apart.
#include "secrets/locked_pages.hpp"

#include <algorithm>
#include <atomic>
#include <charconv>
#include <iterator>
#include <mutex>
#include <span>
#include <string_view>

#include "secrets/pages.hpp"
#include "secrets/warning.hpp"

namespace {

// The whole pages that hold `size` bytes; at least one, so that every allocation has its own.
std::size_t mapped_length(std::size_t size) {
  const std::size_t page = page_size();
  return size == 0 ? page : (size - 1) / page * page + page;
}

// The length of the first buffer whose lock was refused (0 while none was), and the descriptor
// it is said on (-1: nowhere).
std::atomic<std::size_t> first_refused_lock{0};
std::atomic<int> refusal_warned_on{-1};

// Locks the pages of one buffer, which holds nothing yet; beyond what the system lets the
// process lock (lock_limit) the lock is refused, the pages stay as they are, swappable, and the
// first such buffer of the run is noted and said at once. Called with no mutex held, since the
// warning's write may block.
void lock_buffer(void* pages, std::size_t length) {
  if (lock_pages(pages, length)) {
    return;
  }
  std::size_t none = 0;
  if (first_refused_lock.compare_exchange_strong(none, length)) {
    char kib[24];
    const std::to_chars_result end = std::to_chars(kib, std::end(kib), (length + 1023) / 1024);
    write_warning(refusal_warned_on.load(),
                  {"cannot lock ", std::string_view(kib, static_cast<std::size_t>(end.ptr - kib)),
                   " KiB of secrets in memory (", lock_limit, "); they may be written to swap"});
  }
}

// One mapping, made at the first request, left out of dumps and locked once, from which the
// buffers are carved in whole pages while they fit: mlock is slow (it drains the kernel's per-CPU
// page lists on every CPU), and a small game's five buffers, the console's two, the random block,
// the element list and the rendered word, then cost one lock instead of five.
//
// Each block has pages of its own, so that no other buffer's bytes share a page with it. A freed
// block is wiped by the caller, every byte its owner wrote lying within the size it is freed
// with, and kept, still locked, for the next request of its own length only: it comes back whole
// and all zeros, as the allocator's construct expects, and is never split, nor held by a smaller
// request while one of its own length has to be mapped apart. This is the one place where freed
// pages are kept: a buffer larger than what is left of the region gets a mapping of its own,
// unmapped when freed. The region holds what a run reuses, the buffers it keeps from start to
// end and the lists of the games that fit; a larger game's work costs far more than its
// mappings.
//
// The region's lock counts all of it against RLIMIT_MEMLOCK at once, pages touched or not. Where
// the limit refuses it, each block is locked as it is carved instead, as if it were mapped apart:
// the program locks what separate mappings would have locked, and says the same first refusal.
class secret_region {
 public:
  // A block of `length` bytes, whole pages: a kept one of that length, or carved from what is
  // left; nullptr when neither is there, or the region cannot be mapped. `to_lock` is set for a
  // block carved while the region is not locked: the caller locks it, once the mutex is let go.
  unsigned char* take(std::size_t length, bool& to_lock) {
    const std::lock_guard<std::mutex> hold(mutex_);
    if (block* const kept =
            find([length](const block& b) { return !b.in_use && b.length == length; })) {
      kept->in_use = true;
      return kept->pages;
    }
    if (start_ == nullptr && !map()) {
      return nullptr;
    }
    if (length > length_ - carved_ || carved_blocks_ == std::size(blocks_)) {
      return nullptr;
    }
    block& carved = blocks_[carved_blocks_++];
    carved = {start_ + carved_, length, true};
    carved_ += length;
    to_lock = !locked_;
    return carved.pages;
  }

  // True when `pages` is a block of the region, now kept, wiped by the caller; false when the
  // pages are a mapping of their own.
  bool give_back(const void* pages) {
    const std::lock_guard<std::mutex> hold(mutex_);
    block* const given = find([pages](const block& b) { return b.in_use && b.pages == pages; });
    if (given == nullptr) {
      return false;
    }
    given->in_use = false;
    return true;
  }

  // Unmaps the region when no block of it is in use, so that it is mapped anew when next asked.
  void unmap_if_unused() {
    const std::lock_guard<std::mutex> hold(mutex_);
    if (start_ == nullptr || find([](const block& b) { return b.in_use; }) != nullptr) {
      return;
    }
    unmap_pages(start_, length_);
    start_ = nullptr;
    length_ = carved_ = carved_blocks_ = 0;
    std::fill(std::begin(blocks_), std::end(blocks_), block{});
  }

 private:
  struct block {
    unsigned char* pages = nullptr;
    std::size_t length = 0;
    bool in_use = false;
  };

  // The first block carved so far that `matches`, or nullptr.
  template <class predicate>
  block* find(predicate matches) {
    const std::span<block> carved(blocks_, carved_blocks_);
    const auto found = std::find_if(carved.begin(), carved.end(), matches);
    return found == carved.end() ? nullptr : &*found;
  }

  // Four times the console's buffer of 64 KiB (and four pages more at least, where pages are
  // large): the three buffers every run maps first, the console's input and output, 64 KiB each,
  // and the random block, 16 KiB and a page for the few bytes in front of it, 148 KiB in all; and
  // 108 KiB for what the games add: a small game's element list and rendered word take a page
  // each, the command line's word and each password's list and rendered word a page or so each,
  // and games of some thousands of characters find room for their lists. Its pages cost memory
  // only once touched (MLOCK_ONFAULT), but its whole length counts against RLIMIT_MEMLOCK, so the
  // room is kept to what games use: a limit of 256 KiB still lets the region be locked whole.
  static std::size_t region_length() {
    const std::size_t buffer = mapped_length(std::size_t{64} * 1024);
    return 3 * buffer + std::max(buffer, 4 * page_size());
  }

  // Maps the region and locks it whole; a refused lock is not noted, since each block is then
  // locked as it is carved. False when it cannot be mapped: the request is mapped apart, and the
  // next one tries again.
  bool map() {
    const std::size_t length = region_length();
    start_ = map_pages(length);
    if (start_ == nullptr) {
      return false;
    }
    length_ = length;
    locked_ = lock_pages(start_, length);
    return true;
  }

  std::mutex mutex_;
  unsigned char* start_ = nullptr;
  std::size_t length_ = 0;
  std::size_t carved_ = 0;
  bool locked_ = false;
  // The blocks carved so far, a page each at the least: as many as the region has pages where
  // they are 4 KiB.
  block blocks_[64];
  std::size_t carved_blocks_ = 0;
};

secret_region& region() {
  static secret_region pages;
  return pages;
}

}  // namespace

void* map_secret_pages(std::size_t size) {
  if (size > static_cast<std::size_t>(-1) - page_size()) {
    throw std::bad_alloc();
  }
  const std::size_t length = mapped_length(size);
  bool to_lock = false;
  if (void* const pages = region().take(length, to_lock)) {
    if (to_lock) {
      lock_buffer(pages, length);
    }
    return pages;
  }
  void* const pages = map_pages(length);
  if (pages == nullptr) {
    throw std::bad_alloc();
  }
  lock_buffer(pages, length);
  return pages;
}

void warn_of_refused_locks_on(int fd) noexcept {
  refusal_warned_on.store(fd);
}

void unmap_secret_pages(void* pages, std::size_t size) noexcept {
  if (pages == nullptr) {
    return;
  }
  wipe_pages(pages, size, first_refused_lock.load() == 0);
  // Every byte the pages ever held was within `size`, so they are all zeros now.
  if (!region().give_back(pages)) {
    unmap_pages(pages, mapped_length(size));
  }
}

void unmap_kept_secret_pages() noexcept {
  region().unmap_if_unused();
}
