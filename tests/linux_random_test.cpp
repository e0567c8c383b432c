// linux_random_test.cpp — Linux's random source falls back to /dev/urandom only where it should.
#include "random/linux_random.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "support/scratch_file.hpp"

#if defined(__linux__)

#include <fcntl.h>
#include <pthread.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Stand-ins for the getrandom system call, counting how often they are made.
int calls = 0;
std::uint8_t next_byte = 0;

ssize_t missing(void*, std::size_t, unsigned) {
  ++calls;
  errno = ENOSYS;
  return -1;
}

ssize_t forbidden(void*, std::size_t, unsigned) {
  ++calls;
  errno = EPERM;
  return -1;
}

ssize_t faulting(void*, std::size_t, unsigned) {
  ++calls;
  errno = EFAULT;
  return -1;
}

// Every other call is interrupted; the others give at most three bytes, counting up from 0.
ssize_t piecemeal(void* buffer, std::size_t size, unsigned) {
  if (++calls % 2 == 1) {
    errno = EINTR;
    return -1;
  }
  const std::size_t given = std::min<std::size_t>(3, size);
  for (std::size_t i = 0; i < given; ++i) {
    static_cast<std::uint8_t*>(buffer)[i] = next_byte++;
  }
  return static_cast<ssize_t>(given);
}

// Gives five bytes of 0xAB, then is found missing.
ssize_t vanishing(void* buffer, std::size_t size, unsigned) {
  if (++calls > 1) {
    errno = ENOSYS;
    return -1;
  }
  const std::size_t given = std::min<std::size_t>(5, size);
  std::fill_n(static_cast<std::uint8_t*>(buffer), given, std::uint8_t{0xAB});
  return static_cast<ssize_t>(given);
}

std::string failure_of(linux_random& source, std::size_t size = 16) {
  std::vector<std::uint8_t> out(size);
  try {
    source.fill(out);
  } catch (const std::exception& failure) {
    return failure.what();
  }
  return "no failure";
}

TEST(linux_random, reads_the_device_from_then_on_when_the_call_is_missing_or_forbidden) {
  const struct {
    linux_random::getrandom_call call;
    const char* why;
  } rows[] = {
      {missing, "ENOSYS: a kernel before 3.17"},
      {forbidden, "EPERM: a sandbox that forbids the call"},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.why);
    calls = 0;
    linux_random source(row.call, "/dev/urandom", "/dev/random");
    // A block larger than one read of the device may give, then small ones.
    for (const std::size_t size : {std::size_t{1} << 20, std::size_t{256}, std::size_t{1}}) {
      std::vector<std::uint8_t> out(size);
      source.fill(out);
      if (size > 1) {
        EXPECT_NE(std::count(out.begin(), out.end(), std::uint8_t{0}),
                  static_cast<std::ptrdiff_t>(size))
            << "filled";
      }
    }
    EXPECT_EQ(calls, 1) << "the call is not tried again once found unavailable";
  }
}

TEST(linux_random, the_device_fills_what_the_call_left_when_it_vanishes) {
  calls = 0;
  linux_random source(vanishing, "/dev/urandom", "/dev/random");
  std::vector<std::uint8_t> out(4096);
  source.fill(out);
  EXPECT_EQ(std::count(out.begin(), out.begin() + 5, std::uint8_t{0xAB}), 5) << "kept";
  EXPECT_NE(std::count(out.begin() + 5, out.end(), std::uint8_t{0xAB}), 4096 - 5) << "filled";
}

TEST(linux_random, takes_the_calls_bytes_across_interruptions_and_short_reads) {
  calls = 0;
  next_byte = 0;
  linux_random source(piecemeal, "/dev/urandom", "/dev/random");
  std::vector<std::uint8_t> out(100);
  source.fill(out);
  for (std::size_t i = 0; i < out.size(); ++i) {
    ASSERT_EQ(out[i], i) << "byte " << i;
  }
}

TEST(linux_random, other_failures_of_the_call_are_not_hidden_by_the_device) {
  calls = 0;
  linux_random source(faulting, "/dev/urandom", "/dev/random");
  EXPECT_EQ(failure_of(source), "getrandom: Bad address");
}

TEST(linux_random, takes_only_the_kernels_random_device) {
  const scratch_file plain_file("not random at all");
  const struct {
    std::string path;
    std::string expected;
    const char* why;
  } rows[] = {
      {plain_file.path, ": not the kernel's random device", "a regular file"},
      {"/dev/zero", ": not the kernel's random device", "a character device of zeros"},
      {"/dev/null", ": not the kernel's random device", "a character device that ends at once"},
      {"/nonexistent/urandom", ": No such file or directory", "no file"},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.why);
    linux_random source(missing, row.path.c_str(), "/dev/random");
    EXPECT_EQ(failure_of(source),
              row.path + " (getrandom: Function not implemented)" + row.expected);
    EXPECT_EQ(failure_of(source),
              row.path + " (getrandom: Function not implemented)" + row.expected)
        << "the same again";
  }
}

// The device is not read before the kernel's pool is seeded. A FIFO stands in for /dev/random:
// it becomes readable only when a second thread writes to it, which that thread does once the
// source has opened it (a writer may open a FIFO without blocking only while a reader has it
// open), noting first that the pool is now seeded. The fill must not return before that.
TEST(linux_random, reads_the_device_only_once_the_pool_is_seeded) {
  std::string folder =
      (std::filesystem::temp_directory_path() / "snorkelbun-seeded-XXXXXX").string();
  ASSERT_NE(mkdtemp(folder.data()), nullptr);
  const std::string seeded_path = folder + "/random";
  ASSERT_EQ(mkfifo(seeded_path.c_str(), 0600), 0);

  std::atomic<bool> seeded{false};
  std::atomic<bool> filled{false};
  std::thread seeder([&] {
    // A write to the FIFO after its reader has gone then fails with EPIPE instead of ending the
    // test with SIGPIPE.
    sigset_t pipe_signal;
    sigemptyset(&pipe_signal);
    sigaddset(&pipe_signal, SIGPIPE);
    pthread_sigmask(SIG_BLOCK, &pipe_signal, nullptr);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    int fd = -1;
    while (!filled && std::chrono::steady_clock::now() < deadline &&
           (fd = open(seeded_path.c_str(), O_WRONLY | O_NONBLOCK)) < 0) {
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    if (fd < 0 && !filled) {
      // The source has not opened the FIFO within a minute. Opened for reading and writing, which
      // needs no reader, it is readable from now on, so that a late source does not hang.
      fd = open(seeded_path.c_str(), O_RDWR | O_NONBLOCK);
    }
    if (fd < 0) {
      return;
    }
    // Time for a source that does not wait to read the device and return first.
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    seeded = true;
    static_cast<void>(write(fd, "s", 1));
    while (!filled && std::chrono::steady_clock::now() < deadline + std::chrono::seconds(60)) {
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    close(fd);
  });
  {
    linux_random source(missing, "/dev/urandom", seeded_path.c_str());
    std::vector<std::uint8_t> out(256);
    try {
      source.fill(out);
    } catch (const std::exception& failure) {
      ADD_FAILURE() << failure.what();
    }
    EXPECT_TRUE(seeded) << "the device was read before the pool was seeded";
    filled = true;
  }
  seeder.join();
  std::filesystem::remove_all(folder);
}

}  // namespace

#endif
