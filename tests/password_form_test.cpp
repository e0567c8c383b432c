// password_form_test.cpp — the command line's passwords draw one after another from the same
// blocks of random bytes, which they take little more of than their draws consume.
#include "command_line/password_form.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <span>

namespace {

// The bytes the draws of a password of 8 letters, 4 symbols and 4 digits take on average: one try
// of 7 bytes for each kind, as many tries as it takes to keep one (a try of letters is kept with
// the chance 52^9 / 2^56 less the remainder, and so on), then the shuffle of the 16 characters,
// one byte a draw below each bound b from 16 down to 2, a byte rejected with the chance
// (256 mod b) / 256. About 37.2 bytes.
double bytes_drawn_for_a_password_of_16() {
  const auto try_of = [](std::uint64_t bound, unsigned draws) {
    std::uint64_t product = 1;
    for (unsigned k = 0; k < draws; ++k) {
      product *= bound;
    }
    const double range = 72057594037927936.0;  // 2^56
    const auto rejected = static_cast<double>((std::uint64_t{1} << 56) % product);
    return 7 / (1 - rejected / range);
  };
  double bytes = try_of(52, 9) + try_of(9, 17) + try_of(10, 16);
  for (unsigned bound = 16; bound >= 2; --bound) {
    bytes += 1 / (1 - (256 % bound) / 256.0);
  }
  return bytes;
}

// A million passwords would take some 37 MB; a hundred thousand show the same share.
TEST(password_form, takes_at_most_a_twentieth_more_random_bytes_than_its_draws_consume) {
  constexpr std::int64_t passwords = 100'000;
  std::uint64_t taken = 0;
  std::uint64_t state = 0x9E3779B97F4A7C15u;
  const auto counting = [&taken, &state](std::span<std::uint8_t> out) {
    taken += out.size();
    for (std::size_t at = 0; at < out.size(); at += sizeof state) {
      state ^= state << 13;
      state ^= state >> 7;
      state ^= state << 17;
      std::memcpy(out.data() + at, &state, std::min(sizeof state, out.size() - at));
    }
  };
  const int null = open("/dev/null", O_RDWR);
  ASSERT_GE(null, 0);
  password_order order;
  order.wanted = {8, 4, 4};
  order.count = passwords;
  EXPECT_EQ(write_passwords(order, {null, null, null}, counting), 0);
  close(null);
  const double consumed = bytes_drawn_for_a_password_of_16() * passwords;
  EXPECT_LE(static_cast<double>(taken), 1.05 * consumed)
      << taken << " bytes taken for draws that consume about " << consumed;
}

}  // namespace
