// descriptor_io_test.cpp — reads that go on through a signal, waits on non-blocking descriptors
// that sleep rather than spin, the parts a secret is written in, a pipe without its other end,
// and what is no terminal.
#include "console/descriptor_io.hpp"

#if !defined(_WIN32)
#include <fcntl.h>
#include <pthread.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/socket.h>
#include <time.h>
#include <unistd.h>
#endif

#include <gtest/gtest.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <limits>
#include <span>
#include <string>
#include <thread>

#include "support/open_descriptors.hpp"
#include "support/scratch_file.hpp"

namespace {

using namespace std::chrono_literals;

// Blocks SIGPIPE in the calling thread, so that a write to a pipe without a reader fails with
// EPIPE instead of ending the test. Windows has no such signal.
void block_sigpipe() {
#if !defined(_WIN32)
  sigset_t pipe_signal;
  sigemptyset(&pipe_signal);
  sigaddset(&pipe_signal, SIGPIPE);
  pthread_sigmask(SIG_BLOCK, &pipe_signal, nullptr);
#endif
}

// A pipe whose writing end is closed reads what was left in it, then the end of input; one
// whose reading end is closed fails a write with EPIPE, which the program says as "Broken
// pipe". On Windows the first is ERROR_BROKEN_PIPE, the second ERROR_NO_DATA.
TEST(descriptor_io, a_pipe_without_its_other_end_ends_a_read_and_fails_a_write) {
  int ends[2];
  ASSERT_TRUE(make_pipe(ends));
  ASSERT_EQ(write(ends[1], "ab", 2), 2);
  close(ends[1]);
  char bytes[4];
  const read_result left = read_some(ends[0], bytes);
  EXPECT_EQ(left.error, 0);
  EXPECT_EQ(std::string_view(bytes, left.bytes), "ab");
  const read_result end = read_some(ends[0], bytes);
  EXPECT_EQ(end.error, 0);
  EXPECT_EQ(end.bytes, 0u);
  close(ends[0]);

  ASSERT_TRUE(make_pipe(ends));
  close(ends[0]);
  int error = 0;
  std::thread writer([&] {
    block_sigpipe();
    error = write_all(ends[1], "lost");
  });
  writer.join();
  EXPECT_EQ(error, EPIPE) << std::strerror(error);
  close(ends[1]);
}

// A file, the null device and a pipe are no terminal: no "Word: " prompt is written for them,
// and the typing is not hidden. (Windows' C runtime takes the null device, a character device,
// for a terminal.)
TEST(descriptor_io, a_file_the_null_device_and_a_pipe_are_no_terminal) {
  const scratch_file file("x");
  int ends[2];
  ASSERT_TRUE(make_pipe(ends));
  const struct {
    int fd;
    const char* why;
  } rows[] = {
      {open_to_read(file.path), "a file"},
      {open_to_write(null_device), "the null device"},
      {ends[0], "a pipe's reading end"},
      {ends[1], "a pipe's writing end"},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.why);
    ASSERT_GE(row.fd, 0);
    EXPECT_FALSE(is_terminal(row.fd));
    close(row.fd);
  }
}

#if defined(_WIN32)

// A disk file takes a secret whole, since it never holds a write waiting for a reader; anything
// else gets it 4 KiB at a time: a pipe, and the null device, which Windows does not tell apart
// from other character devices.
TEST(descriptor_io, a_secret_waits_for_a_reader_in_parts_of_4_kib_at_most) {
  const scratch_file file;
  int ends[2];
  ASSERT_TRUE(make_pipe(ends));
  const struct {
    int fd;
    std::size_t part;
    const char* why;
  } rows[] = {
      {open_to_write(file.path), std::numeric_limits<std::size_t>::max(), "a disk file"},
      {open_to_write(null_device), 4096, "the null device"},
      {ends[1], 4096, "a pipe"},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.why);
    ASSERT_GE(row.fd, 0);
    EXPECT_EQ(wiped_part_for(row.fd), row.part);
    close(row.fd);
  }
  close(ends[0]);
}

TEST(descriptor_io, a_read_cut_short_by_a_signal_is_tried_again) {
  GTEST_SKIP() << "Windows has no signals that cut a read short (EINTR)";
}

TEST(descriptor_io, waits_on_a_non_blocking_descriptor_without_spinning) {
  GTEST_SKIP() << "Windows' pipes have no O_NONBLOCK";
}

#else

// Waits up to a minute for `flag`, so that a call that never returns fails the test instead of
// holding the run up.
bool wait_for_flag(const std::atomic<bool>& flag) {
  const auto deadline = std::chrono::steady_clock::now() + 60s;
  while (!flag && std::chrono::steady_clock::now() < deadline) {
    std::this_thread::sleep_for(1ms);
  }
  return flag;
}

std::atomic<int> signals_handled{0};
void count_signal(int) {
  ++signals_handled;
}

// With a handler installed without SA_RESTART the kernel does not restart a read that a signal
// interrupts, but fails it with EINTR: read_some tries it again. The signal is sent to the
// reading thread twenty times while it waits on an empty pipe, then a byte is written, which
// the read returns.
TEST(descriptor_io, a_read_cut_short_by_a_signal_is_tried_again) {
  struct sigaction handler {};
  handler.sa_handler = count_signal;
  sigemptyset(&handler.sa_mask);
  handler.sa_flags = 0;
  struct sigaction saved {};
  ASSERT_EQ(sigaction(SIGUSR1, &handler, &saved), 0);
  int fds[2];
  ASSERT_EQ(pipe(fds), 0);

  char byte = 0;
  read_result got;
  std::atomic<bool> finished{false};
  std::atomic<bool> released{false};
  // The reader stays alive until released, so that every signal finds its thread.
  std::thread reader([&] {
    got = read_some(fds[0], std::span(&byte, 1));
    finished = true;
    wait_for_flag(released);
  });
  signals_handled = 0;
  for (int sent = 0; sent < 20 && !finished; ++sent) {
    std::this_thread::sleep_for(1ms);
    const int before = signals_handled;
    ASSERT_EQ(pthread_kill(reader.native_handle(), SIGUSR1), 0);
    const auto deadline = std::chrono::steady_clock::now() + 60s;
    while (signals_handled == before && std::chrono::steady_clock::now() < deadline) {
      std::this_thread::yield();
    }
  }
  ASSERT_EQ(write(fds[1], "b", 1), 1);
  if (!wait_for_flag(finished)) {
    ADD_FAILURE() << "the read did not return the byte written";
    close(fds[1]);
    wait_for_flag(finished);
  }
  released = true;
  reader.join();
  EXPECT_GE(signals_handled, 1);
  EXPECT_EQ(got.error, 0) << std::strerror(got.error);
  EXPECT_EQ(got.bytes, 1u);
  EXPECT_EQ(byte, 'b');
  close(fds[0]);
  close(fds[1]);
  sigaction(SIGUSR1, &saved, nullptr);
}

double thread_cpu_seconds() {
  timespec now{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
  return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) / 1e9;
}

// A non-blocking descriptor that is not ready is waited on in the kernel: the thread that waits
// 0.3 s for an empty pipe to be written, or a full one to be read, spends a small part of that
// time on the CPU, where a loop that tries again at once would spend all of it. A check of the
// resource used, with a wide margin, not of speed.
TEST(descriptor_io, waits_on_a_non_blocking_descriptor_without_spinning) {
  const struct {
    bool reading;
    const char* why;
  } rows[] = {
      {true, "a read of an empty pipe"},
      {false, "a write to a full pipe"},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.why);
    int fds[2];
    ASSERT_EQ(pipe(fds), 0);
    const int waited_on = row.reading ? fds[0] : fds[1];
    ASSERT_EQ(fcntl(waited_on, F_SETFL, fcntl(waited_on, F_GETFL) | O_NONBLOCK), 0);
    char block[4096] = {};
    if (!row.reading) {
      while (write(fds[1], block, sizeof block) > 0) {
      }
      ASSERT_EQ(errno, EAGAIN);
    }

    int error = -1;
    double cpu = 0;
    double wall = 0;
    std::atomic<bool> finished{false};
    std::thread waiter([&] {
      block_sigpipe();
      const auto start = std::chrono::steady_clock::now();
      const double cpu_start = thread_cpu_seconds();
      char byte = 'w';
      error = row.reading ? read_some(fds[0], std::span(&byte, 1)).error
                          : write_all(fds[1], std::string_view(&byte, 1));
      cpu = thread_cpu_seconds() - cpu_start;
      wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
      finished = true;
    });
    std::this_thread::sleep_for(300ms);
    if (row.reading) {
      ASSERT_EQ(write(fds[1], "r", 1), 1);
    } else {
      char room[65536];
      ASSERT_GT(read(fds[0], room, sizeof room), 0);
    }
    if (!wait_for_flag(finished)) {
      ADD_FAILURE() << "the wait did not end once the pipe was ready";
      close(row.reading ? fds[1] : fds[0]);
      wait_for_flag(finished);
    }
    waiter.join();
    EXPECT_EQ(error, 0) << std::strerror(error);
    EXPECT_LT(cpu, wall / 10) << cpu << " s on the CPU in " << wall << " s of waiting";
    close(fds[0]);
    close(fds[1]);
  }
}

// A regular file and /dev/null take a secret whole, since they never hold a write waiting for a
// reader; anything else gets it 4 KiB at a time: a pipe, a socket, a terminal, another device.
TEST(descriptor_io, a_secret_waits_for_a_reader_in_parts_of_4_kib_at_most) {
  const scratch_file file;
  int piped[2];
  int sockets[2];
  ASSERT_EQ(pipe(piped), 0);
  ASSERT_EQ(socketpair(AF_UNIX, SOCK_STREAM, 0, sockets), 0);
  const int terminal = posix_openpt(O_RDWR | O_NOCTTY);
  ASSERT_GE(terminal, 0);
  const char* const name =
      grantpt(terminal) == 0 && unlockpt(terminal) == 0 ? ptsname(terminal) : nullptr;
  ASSERT_NE(name, nullptr);
  const struct {
    int fd;
    std::size_t part;
    const char* why;
  } rows[] = {
      {open(file.path.c_str(), O_WRONLY), std::numeric_limits<std::size_t>::max(),
       "a regular file"},
      {open("/dev/null", O_WRONLY), std::numeric_limits<std::size_t>::max(), "/dev/null"},
      {dup(piped[1]), 4096, "a pipe"},
      {dup(sockets[1]), 4096, "a socket"},
      {open(name, O_WRONLY | O_NOCTTY), 4096, "a terminal"},
      {open("/dev/zero", O_WRONLY), 4096, "a device other than /dev/null"},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.why);
    ASSERT_GE(row.fd, 0);
    EXPECT_EQ(wiped_part_for(row.fd), row.part);
    close(row.fd);
  }
  for (const int fd : {piped[0], piped[1], sockets[0], sockets[1], terminal}) {
    close(fd);
  }
}
#endif

// What is left for the next reader of `fd`, to its end.
std::string rest_of(int fd) {
  std::string rest;
  char buffer[256];
  for (ssize_t got; (got = read(fd, buffer, sizeof buffer)) > 0;) {
    rest.append(buffer, static_cast<std::size_t>(got));
  }
  return rest;
}

// read_within_line takes from a file up to its first line feed in one read, wipes what it read
// past it and seeks back over that; from a pipe it takes one byte. Either way the next reader gets
// every byte it did not return.
TEST(descriptor_io, a_read_within_a_line_leaves_what_follows_the_line_feed) {
  const struct {
    bool file;
    std::string input;
    std::string returned;
    const char* why;
  } cases[] = {
      {true, "ab\ncd\n", "ab\n", "a file: the line, and the rest sought back"},
      {true, "ab\n", "ab\n", "a file whose line feed is its last byte"},
      {true, "abc", "abc", "a file without a line feed"},
      {true, "\nab", "\n", "an empty line"},
      {false, "ab\ncd\n", "a", "a pipe: one byte"},
      {false, "\nab", "\n", "a pipe's empty line"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.why);
    const scratch_file input(c.input);
    int fds[2] = {-1, -1};
    if (c.file) {
      fds[0] = open_to_read(input.path);
    } else {
      ASSERT_TRUE(make_pipe(fds));
      ASSERT_EQ(write(fds[1], c.input.data(), c.input.size()),
                static_cast<ssize_t>(c.input.size()));
      close(fds[1]);
    }
    ASSERT_GE(fds[0], 0);
    char out[64];
    std::memset(out, '?', sizeof out);
    const read_result got = read_within_line(fds[0], out);
    EXPECT_EQ(got.error, 0);
    EXPECT_EQ(std::string(out, got.bytes), c.returned);
    // A file's bytes read past the line are wiped; from a pipe none was read.
    const std::size_t past = c.input.size() - got.bytes;
    EXPECT_EQ(std::string(out + got.bytes, past), std::string(past, c.file ? '\0' : '?'));
    EXPECT_EQ(rest_of(fds[0]), c.input.substr(got.bytes));
    close(fds[0]);
  }
}

}  // namespace
