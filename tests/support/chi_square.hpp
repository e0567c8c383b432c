// chi_square.hpp — a chi-square goodness-of-fit check with a tiny false-alarm rate.
#pragma once

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <vector>

// The chi-square statistic of `observed` counts against `expected` counts.
inline double chi_square(const std::vector<std::uint64_t>& observed,
                         const std::vector<double>& expected) {
  double sum = 0;
  for (std::size_t i = 0; i < observed.size(); ++i) {
    const double d = static_cast<double>(observed[i]) - expected[i];
    sum += d * d / expected[i];
  }
  return sum;
}

// The value that a chi-square variable with `degrees` degrees of freedom exceeds with
// probability of about 1e-9 (Wilson-Hilferty's normal approximation with z = 6.0), so that a
// suite of a few dozen such checks raises a false alarm far less than once in a million runs.
inline double chi_square_limit(std::size_t degrees) {
  const double k = static_cast<double>(degrees);
  const double z = 6.0;
  const double c = 2.0 / (9.0 * k);
  return k * std::pow(1.0 - c + z * std::sqrt(c), 3.0);
}
