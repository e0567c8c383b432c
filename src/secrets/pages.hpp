// pages.hpp — the system's pages for the secret buffers: mapped, locked, wiped and unmapped, on
// each system its own way (pages_posix.cpp, pages_windows.cpp).
#pragma once

#include <cstddef>

// The size of a page of memory.
std::size_t page_size();

// Maps `length` bytes (whole pages) of fresh pages, zeros, left out of core dumps where the
// system can; nullptr when no memory can be mapped.
unsigned char* map_pages(std::size_t length);

// Locks the pages in RAM, so that they are never written to a swap area or a paging file; false
// when the system refuses, which leaves them as they were.
bool lock_pages(void* pages, std::size_t length);

// Wipes the first `size` bytes at `pages`, which map_pages gave; `every_lock_given` says that
// no lock has been refused so far, which lets the system's way skip pages never touched.
void wipe_pages(void* pages, std::size_t size, bool every_lock_given) noexcept;

// Unmaps pages map_pages gave, `length` bytes of them, which also unlocks them.
void unmap_pages(void* pages, std::size_t length) noexcept;
