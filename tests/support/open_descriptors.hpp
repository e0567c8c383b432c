// open_descriptors.hpp — files, the null device and pipes opened as descriptors for the unit
// tests, on POSIX systems and on Windows, where the C runtime opens them in binary mode so that
// what a test writes arrives as written.
#pragma once

#include <fcntl.h>

#include <string>

#if defined(_WIN32)
#include <io.h>
#else
#include <unistd.h>
#endif

#if defined(_WIN32)
inline constexpr const char* null_device = "NUL";
inline constexpr int binary_mode = O_BINARY;
#else
inline constexpr const char* null_device = "/dev/null";
inline constexpr int binary_mode = 0;
#endif

// A descriptor reading `path`, or -1.
inline int open_to_read(const std::string& path) {
  return open(path.c_str(), O_RDONLY | binary_mode);
}

// A descriptor writing `path`, which exists, from its start; or -1.
inline int open_to_write(const std::string& path) {
  return open(path.c_str(), O_WRONLY | binary_mode);
}

// A pipe: `ends[0]` reads what `ends[1]` writes. False when none can be made.
inline bool make_pipe(int (&ends)[2]) {
#if defined(_WIN32)
  return _pipe(ends, 1 << 16, O_BINARY) == 0;
#else
  return pipe(ends) == 0;
#endif
}
