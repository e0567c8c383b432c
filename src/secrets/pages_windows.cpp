// pages_windows.cpp — the secret buffers' pages on Windows: VirtualAlloc, and VirtualLock within
// a working set raised for it.
#include "secrets/locked_pages.hpp"
#include "secrets/pages.hpp"

#include <windows.h>

#include <algorithm>

#include "secrets/wipe.hpp"

const std::string_view lock_limit = "the working set quota";

std::size_t page_size() {
  static const std::size_t size = [] {
    SYSTEM_INFO system{};
    GetSystemInfo(&system);
    return system.dwPageSize > 0 ? std::size_t{system.dwPageSize} : std::size_t{4096};
  }();
  return size;
}

// Committed pages, zeros. Windows has no way to leave pages out of a dump that a debugger or
// Windows Error Reporting writes.
unsigned char* map_pages(std::size_t length) {
  return static_cast<unsigned char*>(
      VirtualAlloc(nullptr, length, MEM_RESERVE | MEM_COMMIT, PAGE_READWRITE));
}

// Windows locks no more pages than the process's minimum working set holds, less a few of its
// own: some 200 KiB by default, less than the region. When a lock does not fit, the minimum, and
// the maximum with it, is raised by the length asked for and the lock tried again; the system
// refusing that raise (it keeps its memory for others) is the lock's refusal. The pages of a
// freed buffer no longer count, so the minimum grows only to the most locked at once.
bool lock_pages(void* pages, std::size_t length) {
  if (VirtualLock(pages, length) != 0) {
    return true;
  }
  if (GetLastError() != ERROR_WORKING_SET_QUOTA) {
    return false;
  }
  const HANDLE self = GetCurrentProcess();
  SIZE_T least = 0;
  SIZE_T most = 0;
  return GetProcessWorkingSetSize(self, &least, &most) != 0 &&
         SetProcessWorkingSetSize(self, least + length, std::max(most, least + length)) != 0 &&
         VirtualLock(pages, length) != 0;
}

void wipe_pages(void* pages, std::size_t size, bool) noexcept {
  wipe(pages, size);
}

void unmap_pages(void* pages, std::size_t) noexcept {
  static_cast<void>(VirtualFree(pages, 0, MEM_RELEASE));
}
