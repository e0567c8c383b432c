// linux_random.hpp — Linux's source of random bytes: the getrandom call, or the random device.
#pragma once

#if defined(__linux__)

#include <sys/types.h>

#include <cstddef>
#include <cstdint>
#include <span>

// Linux's source, of which fill_from_os keeps one: the getrandom system call, and when that
// fails with ENOSYS (a kernel before 3.17) or EPERM (a sandbox that forbids the call), the
// random device instead, from then on. The device is opened once, checked to be the kernel's
// random device (the character device 1:9, not a file or /dev/zero put in its place), read in
// blocks as large as asked for, and, like getrandom, not read before the kernel's pool is
// seeded: the first opening waits until the blocking device (/dev/random) can be read. The call
// and the paths of both devices are parameters so that a test can drive the fallback.
class linux_random {
 public:
  using getrandom_call = ssize_t (*)(void* buffer, std::size_t size, unsigned flags);

  linux_random(getrandom_call call, const char* device_path, const char* seeded_path);
  ~linux_random();
  linux_random(const linux_random&) = delete;
  linux_random& operator=(const linux_random&) = delete;

  // Fills the whole of `out`, or throws.
  void fill(std::span<std::uint8_t> out);

 private:
  void open_device(int call_error);
  void read_device(std::span<std::uint8_t> out) const;

  getrandom_call call_;
  const char* device_path_;
  const char* seeded_path_;
  int device_ = -1;
};

#endif
