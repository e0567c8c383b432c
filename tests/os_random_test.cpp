// os_random_test.cpp — Linux's random source falls back to /dev/urandom only where it should.
#include "random/os_random.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

#include "support/scratch_file.hpp"

#if defined(__linux__)

namespace {

// Stand-ins for the getrandom system call, counting how often they are made.
int calls = 0;
// The value piecemeal writes next. It runs on from one call to the next, so short reads joined in
// the right order spell 0, 1, 2 and so on.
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
  // Counting before the test makes the odd calls fail, so with calls at 0 the very first one is
  // interrupted.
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

// Hands back the message of the exception that fill throws. A fill that succeeds gives a text of
// its own, so an expected failure that never comes shows up as a mismatch.
std::string failure_of(linux_random& source, std::size_t size = 16) {
  std::vector<std::uint8_t> out(size);
  try {
    source.fill(out);
  } catch (const std::exception& failure) {
    return failure.what();
  }
  return "no failure";
}

TEST(os_random, reads_the_device_from_then_on_when_the_call_is_missing_or_forbidden) {
  const struct {
    linux_random::getrandom_call call;
    const char* why;
  } rows[] = {
      {missing, "ENOSYS: a kernel before 3.17"},
      {forbidden, "EPERM: a sandbox that forbids the call"},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.why);
    // The counter is shared by the whole file, so each row starts it afresh; the count of 1 at the
    // end then covers all three fills of this source.
    calls = 0;
    linux_random source(row.call, "/dev/urandom");
    // A block larger than one read of the device may give, then small ones.
    for (const std::size_t size : {std::size_t{1} << 20, std::size_t{256}, std::size_t{1}}) {
      std::vector<std::uint8_t> out(size);
      source.fill(out);
      EXPECT_TRUE(source.reads_device());
      // A single random byte is 0 once in 256 times, so only the larger blocks are checked; 256
      // zeros in a row will not come by chance.
      if (size > 1) {
        EXPECT_NE(std::count(out.begin(), out.end(), std::uint8_t{0}),
                  static_cast<std::ptrdiff_t>(size))
            << "filled";
      }
    }
    EXPECT_EQ(calls, 1) << "the call is not tried again once found unavailable";
  }
}

TEST(os_random, the_device_fills_what_the_call_left_when_it_vanishes) {
  calls = 0;
  linux_random source(vanishing, "/dev/urandom");
  // More than the five bytes vanishing gives, so 4091 are left for the device.
  std::vector<std::uint8_t> out(4096);
  source.fill(out);
  EXPECT_TRUE(source.reads_device());
  EXPECT_EQ(std::count(out.begin(), out.begin() + 5, std::uint8_t{0xAB}), 5) << "kept";
  // The device may well give 0xAB here and there, so only a remainder made up wholly of that value
  // counts as unfilled.
  EXPECT_NE(std::count(out.begin() + 5, out.end(), std::uint8_t{0xAB}), 4096 - 5) << "filled";
}

TEST(os_random, takes_the_calls_bytes_across_interruptions_and_short_reads) {
  calls = 0;
  next_byte = 0;
  linux_random source(piecemeal, "/dev/urandom");
  std::vector<std::uint8_t> out(100);
  source.fill(out);
  EXPECT_FALSE(source.reads_device());
  for (std::size_t i = 0; i < out.size(); ++i) {
    // The index stays below 256, so the byte counter never wraps and a lost, repeated or misplaced
    // byte differs from its index.
    ASSERT_EQ(out[i], i) << "byte " << i;
  }
}

TEST(os_random, other_failures_of_the_call_are_not_hidden_by_the_device) {
  calls = 0;
  linux_random source(faulting, "/dev/urandom");
  // The device path is valid here, so this message shows that EFAULT was reported rather than
  // covered by reading the device.
  EXPECT_EQ(failure_of(source), "getrandom: Bad address");
  EXPECT_FALSE(source.reads_device());
}

TEST(os_random, takes_only_the_kernels_random_device) {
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
    // The missing call forces the fallback, so the path decides the outcome. The row outlives the
    // source, which keeps the pointer from c_str valid throughout.
    linux_random source(missing, row.path.c_str());
    EXPECT_EQ(failure_of(source),
              row.path + " (getrandom: Function not implemented)" + row.expected);
    EXPECT_FALSE(source.reads_device());
    // A second fill must not treat the refused path as accepted, nor lose the getrandom error that
    // is part of the message.
    EXPECT_EQ(failure_of(source),
              row.path + " (getrandom: Function not implemented)" + row.expected)
        << "the same again";
  }
}

}  // namespace

#endif
