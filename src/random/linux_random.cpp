// linux_random.cpp — Linux's random bytes: getrandom, and the checked random device after it.
#include "random/linux_random.hpp"

#if defined(__linux__)

#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <cerrno>
#include <cstddef>
#include <stdexcept>
#include <string>
#include <system_error>

namespace {

// The device numbers of Linux's /dev/urandom.
constexpr unsigned urandom_major = 1;
constexpr unsigned urandom_minor = 9;

// /dev/random (`path`) is readable once the kernel's pool has been seeded (on kernels before
// 5.6, once it holds some entropy), which getrandom waits for and /dev/urandom does not.
void wait_until_seeded(const char* path) {
  // The descriptor serves only for the poll below; no byte is read from it.
  const int fd = open(path, O_RDONLY | O_CLOEXEC | O_NOCTTY);
  if (fd < 0) {
    throw std::system_error(errno, std::generic_category(), path);
  }
  pollfd watched{fd, POLLIN, 0};
  int ready = 0;
  // With a timeout of -1 the poll waits as long as seeding takes, and a signal that interrupts it
  // merely starts it again.
  while ((ready = poll(&watched, 1, -1)) < 0 && errno == EINTR) {
  }
  // Saved first because close may overwrite errno.
  const int poll_error = errno;
  close(fd);
  if (ready < 0) {
    throw std::system_error(poll_error, std::generic_category(), std::string("poll on ") + path);
  }
}

}  // namespace

// Only the pointers to the paths are kept, so both strings must outlive the object.
linux_random::linux_random(getrandom_call call, const char* device_path, const char* seeded_path)
    : call_(call), device_path_(device_path), seeded_path_(seeded_path) {}

linux_random::~linux_random() {
  if (device_ >= 0) {
    close(device_);
  }
}

// A negative device_ means the call is still in use. If 100 bytes are asked for and the call
// delivers 60, then fails with ENOSYS, the device supplies the remaining 40; later fills skip the
// call.
void linux_random::fill(std::span<std::uint8_t> out) {
  std::size_t done = 0;
  while (done < out.size() && device_ < 0) {
    const ssize_t got = call_(out.data() + done, out.size() - done, 0);
    if (got >= 0) {
      done += static_cast<std::size_t>(got);
    } else if (errno == ENOSYS || errno == EPERM) {
      // Either sets device_, which ends the loop, or throws.
      open_device(errno);
    } else if (errno != EINTR) {
      throw std::system_error(errno, std::generic_category(), "getrandom");
    }
  }
  if (done < out.size()) {
    read_device(out.subspan(done));
  }
}

void linux_random::open_device(int call_error) {
  // Built before the open, so that nothing comes between a failed open and the reading of its
  // errno.
  const std::string why = std::string(device_path_) +
                          " (getrandom: " + std::generic_category().message(call_error) + ")";
  const int fd = open(device_path_, O_RDONLY | O_CLOEXEC | O_NOCTTY);
  if (fd < 0) {
    throw std::system_error(errno, std::generic_category(), why);
  }
  struct stat status {};
  // Checks the open descriptor rather than the path, so what is checked is what will be read.
  if (fstat(fd, &status) != 0 || !S_ISCHR(status.st_mode) ||
      major(status.st_rdev) != urandom_major || minor(status.st_rdev) != urandom_minor) {
    close(fd);
    throw std::runtime_error(why + ": not the kernel's random device");
  }
  // device_ does not own the descriptor yet, so the destructor would not close it if the wait
  // throws.
  try {
    wait_until_seeded(seeded_path_);
  } catch (...) {
    close(fd);
    throw;
  }
  // Set last: a failure above leaves it at -1, and the next fill tries the call again.
  device_ = fd;
}

void linux_random::read_device(std::span<std::uint8_t> out) const {
  std::size_t done = 0;
  while (done < out.size()) {
    const ssize_t got = read(device_, out.data() + done, out.size() - done);
    if (got > 0) {
      done += static_cast<std::size_t>(got);
    } else if (got == 0) {
      // Without this throw, a read that returns nothing would repeat forever.
      throw std::runtime_error(std::string(device_path_) + ": end of file");
    } else if (errno != EINTR) {
      throw std::system_error(errno, std::generic_category(), device_path_);
    }
  }
}

#endif
