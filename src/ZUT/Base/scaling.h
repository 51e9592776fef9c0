// Scaling of lengths by the display's PPI, as Windows' MulDiv computes it, so that layouts
// come out the same pixel for pixel on both backends.
#pragma once

#include <cstdint>

namespace zut {

// number * numerator / denominator in 64 bits, rounded to the nearest integer with halves
// away from zero; -1 when denominator is 0 or the result does not fit 32 bits (as MulDiv).
inline int32_t MulDiv(int32_t number, int32_t numerator, int32_t denominator) {
  if (denominator == 0)
    return -1;
  int64_t product = int64_t(number) * numerator;
  bool negative = (product < 0) != (denominator < 0);
  uint64_t magnitude = static_cast<uint64_t>(product < 0 ? -product : product);
  uint64_t divisor = static_cast<uint64_t>(denominator < 0 ? -int64_t(denominator) : denominator);
  uint64_t quotient = (magnitude + divisor / 2) / divisor;
  if (quotient > (negative ? uint64_t(INT32_MAX) + 1 : uint64_t(INT32_MAX)))
    return -1;
  return negative ? static_cast<int32_t>(-static_cast<int64_t>(quotient))
                  : static_cast<int32_t>(quotient);
}

// A length at 96 PPI for a display of `ppi`; unchanged at exactly 96.
inline int32_t ScaleByPpi(int32_t value, int32_t ppi) {
  return ppi == 96 ? value : MulDiv(value, ppi, 96);
}

} // namespace zut
