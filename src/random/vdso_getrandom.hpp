// vdso_getrandom.hpp — the kernel's getrandom without a system call, through the vDSO (Linux).
#pragma once

#if defined(__linux__)

#include <sys/types.h>

#include <cstddef>

// The shape of the getrandom system call, which the vDSO's function stands in for.
using getrandom_function = ssize_t (*)(void* buffer, std::size_t size, unsigned flags);

// The address of the function `name` of version `version` among the dynamic symbols of the ELF
// image at `image`, the vDSO as the kernel maps it (getauxval(AT_SYSINFO_EHDR)); nullptr when
// `image` is null or not an ELF image of this process's class, or has no such function.
void* find_vdso_function(const void* image, const char* name, const char* version);

// A getrandom through the vDSO at `image` when it has `name` of `version` and that function
// gives the size and mapping of its state; otherwise the C library's getrandom (the system
// call). The vDSO's getrandom runs the kernel's own generator in the process: same bytes, same
// guarantees (it waits until the pool is seeded, and asks the kernel when it cannot serve), but
// a system call only to take a fresh key. It needs a state of its own in each thread, mapped as
// the kernel asks (on Linux 6.11, MAP_DROPPABLE: never swapped nor dumped, dropped under memory
// pressure and zero in a child of fork), also left out of core dumps, and wiped and unmapped
// when the thread ends. A thread's requests go to the system call until one of 4 KiB or more
// comes (a short game never pays for a state), and where no state can be mapped. The function
// returned reports a failure as the system call does: -1 and errno.
getrandom_function getrandom_through_vdso(const void* image, const char* name, const char* version);

// This system's getrandom: the C library's where it already goes through the vDSO (glibc 2.41
// and later), otherwise getrandom_through_vdso for this CPU's vDSO, or the system call where
// the kernel has no getrandom in its vDSO (before Linux 6.11, or on another CPU).
getrandom_function fastest_getrandom();

#endif
