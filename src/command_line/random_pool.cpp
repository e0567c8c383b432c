// random_pool.cpp — handing out the pool's bytes in order, each wiped as it leaves.
#include "command_line/random_pool.hpp"

#include <algorithm>
#include <cstring>

#include "secrets/wipe.hpp"

void random_pool::fill(std::span<std::uint8_t> out) {
  if (out.size() >= pool_size) {
    fill_(out);
    return;
  }
  std::size_t done = 0;
  while (done < out.size()) {
    if (next_ == pool_.size()) {
      pool_.resize(pool_size);
      fill_(std::span(pool_));
      next_ = 0;
    }
    const std::size_t taken = std::min(out.size() - done, pool_.size() - next_);
    std::memcpy(out.data() + done, pool_.data() + next_, taken);
    wipe(pool_.data() + next_, taken);
    next_ += taken;
    done += taken;
  }
}
