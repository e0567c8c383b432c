// random_source.cpp — the block buffer of random bytes and the operating system's filler.
#include "platform/random_source.hpp"

#include <algorithm>
#include <cerrno>
#include <system_error>
#include <utility>

#include "platform/digit_draws.hpp"

#if defined(__linux__)
#include <sys/random.h>
#elif defined(__APPLE__)
#include <cstdlib>
#else
#include <unistd.h>
#endif

namespace {

constexpr std::size_t first_block_size = 256;
constexpr std::size_t largest_block_size = std::size_t{64} * 1024;

// Overwrites the bytes through a volatile pointer so that the compiler keeps the stores.
void wipe(std::span<std::uint8_t> bytes) {
  volatile std::uint8_t* p = bytes.data();
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    p[i] = 0;
  }
}

void fill_from_os(std::span<std::uint8_t> out) {
#if defined(__linux__)
  std::size_t done = 0;
  while (done < out.size()) {
    const ssize_t got = getrandom(out.data() + done, out.size() - done, 0);
    if (got < 0) {
      if (errno == EINTR) {
        continue;
      }
      throw std::system_error(errno, std::generic_category(), "getrandom");
    }
    done += static_cast<std::size_t>(got);
  }
#elif defined(__APPLE__)
  arc4random_buf(out.data(), out.size());
#else
  // getentropy hands out at most 256 bytes per call.
  for (std::size_t done = 0; done < out.size();) {
    const std::size_t chunk = std::min<std::size_t>(256, out.size() - done);
    if (getentropy(out.data() + done, chunk) != 0) {
      throw std::system_error(errno, std::generic_category(), "getentropy");
    }
    done += chunk;
  }
#endif
}

}  // namespace

// The first block is taken at once, so a source that cannot deliver fails before the dialogue
// begins.
random_source::random_source(filler fill) : fill_(std::move(fill)) {
  refill();
}

random_source::~random_source() {
  wipe(block_);
}

// A block that keeps its size is overwritten by the next one in place, so only a block about to
// be given back to the allocator for a larger one needs wiping here.
void random_source::refill() {
  if (block_.size() < largest_block_size) {
    wipe(block_);
    block_.resize(block_.empty() ? first_block_size : block_.size() * 2);
  }
  fill_(block_);
  next_ = 0;
}

// Seven bytes a try, each split into as many draws as it carries (split_into_digits): nine
// letters, sixteen digits or seventeen symbols, so that a draw takes little more than the bits it
// needs. Draws a try yields beyond `out` are dropped.
void random_source::fill_below(std::uint32_t bound, std::span<std::uint8_t> out) {
  if (bound <= 1) {
    std::fill(out.begin(), out.end(), std::uint8_t{0});
    return;
  }
  constexpr unsigned try_bytes = 7;
  const digit_plan plan = plan_digits(bound, 8 * try_bytes);
  std::uint8_t spare[8 * try_bytes];
  std::size_t done = 0;
  // Splits r straight into `out` while a whole try fits, else into `spare`, of which only what
  // fits is kept; a rejected try is overwritten by the next.
  const auto split = [&](std::uint64_t r) {
    const std::size_t room = out.size() - done;
    if (room >= plan.count) {
      done += split_into_digits(r, plan, out.data() + done) ? plan.count : 0;
    } else if (split_into_digits(r, plan, spare)) {
      std::copy_n(spare, room, out.begin() + static_cast<std::ptrdiff_t>(done));
      done += room;
    }
  };
  while (done < out.size()) {
    const std::span<const std::uint8_t> run = unread();
    if (run.size() < try_bytes) {
      std::uint64_t r = 0;
      for (unsigned k = 0; k < try_bytes; ++k) {
        r = r << 8 | (*this)();
      }
      split(r);
      continue;
    }
    const std::uint8_t* p = run.data();
    const std::uint8_t* const last_try = run.data() + run.size() - try_bytes;
    while (p <= last_try && done < out.size()) {
      std::uint64_t r = 0;
      for (unsigned k = 0; k < try_bytes; ++k) {
        r = r << 8 | p[k];
      }
      p += try_bytes;
      split(r);
    }
    skip(static_cast<std::size_t>(p - run.data()));
  }
}

random_source os_random_source() {
  return random_source(fill_from_os);
}
