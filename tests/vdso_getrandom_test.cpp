// vdso_getrandom_test.cpp — bytes through the vDSO's getrandom fill the whole buffer, at random.
#include "platform/vdso_getrandom.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <iterator>
#include <span>
#include <vector>

#include "support/chi_square.hpp"

namespace {

// Pieces of many sizes, so that a length or offset handled wrongly leaves bytes unwritten: every
// byte value, and every pair of neighbouring bytes, must then come up equally often.
TEST(vdso_getrandom, fills_every_byte_uniformly) {
  std::vector<std::uint8_t> bytes(3 << 20);
  if (!vdso_getrandom(bytes)) {
    GTEST_SKIP() << "this kernel offers no getrandom in its vDSO";
  }
  const std::size_t pieces[] = {0, 1, 7, 4096, 65539, 1 << 20};
  std::span<std::uint8_t> rest(bytes);
  for (std::size_t k = 0; !rest.empty(); ++k) {
    const std::size_t size = std::min(pieces[k % std::size(pieces)], rest.size());
    std::fill_n(rest.begin(), size, std::uint8_t{0});
    ASSERT_TRUE(vdso_getrandom(rest.first(size)));
    rest = rest.subspan(size);
  }
  std::vector<std::uint64_t> values(256);
  std::vector<std::uint64_t> neighbours(256 * 256);
  for (std::size_t k = 0; k + 1 < bytes.size(); k += 2) {
    ++values[bytes[k]];
    ++values[bytes[k + 1]];
    ++neighbours[bytes[k] * 256 + bytes[k + 1]];
  }
  const double pairs = static_cast<double>(bytes.size() / 2);
  EXPECT_LT(chi_square(values, std::vector<double>(256, 2 * pairs / 256)), chi_square_limit(255));
  EXPECT_LT(chi_square(neighbours, std::vector<double>(256 * 256, pairs / 65536)),
            chi_square_limit(65535));

  std::vector<std::uint8_t> again(4096);
  ASSERT_TRUE(vdso_getrandom(again));
  EXPECT_NE(std::vector<std::uint8_t>(bytes.begin(), bytes.begin() + 4096), again);
}

}  // namespace
