// locked_pages.hpp — memory for secrets in pages of their own, kept out of swap and core dumps.
#pragma once

#include <cstddef>
#include <new>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

// Gives at least `size` bytes of zeroed memory in whole pages that hold nothing else, locked in
// RAM (mlock; VirtualLock on Windows) while the process may lock more (lock_limit) and, where
// the system has it, left out of core dumps (MADV_DONTDUMP): carved from one region that the
// first request maps and locks, while they fit there, or else mapped apart. A lock the system
// refuses leaves the pages unlocked, and the first refusal of the run is said at once
// (warn_of_refused_locks_on): a secret is never refused room for it. Throws std::bad_alloc when no
// memory can be mapped.
void* map_secret_pages(std::size_t size);

// What bounds the memory a process may lock, as the warning of a refused lock names it:
// RLIMIT_MEMLOCK, or on Windows the working set quota, the working set the system lets the
// process keep.
extern const std::string_view lock_limit;

// From now on the first lock the system refuses is said on `fd` (-1: nowhere) the moment it is
// refused, before the buffer is handed out and so before anything it will hold can be written
// anywhere: "snorkelbun: warning: cannot lock N KiB of secrets in memory (LIMIT); they may be
// written to swap", N being the buffer's length and LIMIT lock_limit. Once per run: the
// refusals after it say nothing. Called at start-up, before the first secret buffer.
void warn_of_refused_locks_on(int fd) noexcept;

// Wipes the first `size` bytes at `pages`, which map_secret_pages(size) gave. Pages of the
// region are kept, all zeros and still locked, for the next request of their length; pages
// mapped apart are unmapped, which unlocks them.
void unmap_secret_pages(void* pages, std::size_t size) noexcept;

// Unmaps the region when none of its pages is in use, so that a test that counts mapped or
// locked pages starts from none.
void unmap_kept_secret_pages() noexcept;

// The allocator of the buffers that hold secrets: each allocation in pages of its own, so that
// freeing one never unlocks a page another one still uses; every one wiped before it is freed.
template <class T>
struct secret_allocator {
  using value_type = T;

  secret_allocator() = default;
  // Implicit, as the standard's allocators are, so that a container can rebind it.
  template <class U>
  // cppcheck-suppress noExplicitConstructor
  constexpr secret_allocator(const secret_allocator<U>&) noexcept {}

  T* allocate(std::size_t n) {
    if (n > static_cast<std::size_t>(-1) / sizeof(T)) {
      throw std::bad_array_new_length();
    }
    return static_cast<T*>(map_secret_pages(n * sizeof(T)));
  }
  void deallocate(T* p, std::size_t n) noexcept { unmap_secret_pages(p, n * sizeof(T)); }

  // A new element made without a value is left as its pages hold it, as zeros, instead of being
  // zeroed again: fresh pages are zeros, and pages kept for reuse are wiped. So a large buffer
  // costs only the pages written to. (A container that shrank and grows again gets back the
  // bytes it held; none of the program's does.)
  template <class U>
  void construct(U* p) noexcept(std::is_nothrow_default_constructible_v<U>) {
    ::new (static_cast<void*>(p)) U;
  }
  template <class U, class... Args>
  void construct(U* p, Args&&... args) {
    ::new (static_cast<void*>(p)) U(std::forward<Args>(args)...);
  }

  template <class U>
  friend bool operator==(const secret_allocator&, const secret_allocator<U>&) noexcept {
    return true;
  }
};

// The bytes of a secret: an answer, written output, random bytes, the element list, a rendered
// word.
template <class T>
using secret_vector = std::vector<T, secret_allocator<T>>;
using secret_bytes = secret_vector<char>;
