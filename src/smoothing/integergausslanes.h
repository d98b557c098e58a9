// The integer Gaussian's row pass on eight rows at once, one row per 16-bit lane pair: the rows are
// transposed into columns of eight bytes, the recursions run down the columns with multiply-add pairs,
// and the results are transposed back. The same bytes as the row-by-row pass.
#pragma once
#include <cstdint>

namespace Image {

struct CIntegerGaussCoefficients;

// Whether the coefficients fit the 16-bit multiplies of the lanes (else only the row-by-row pass applies).
bool FitsIntegerGaussLanes(const CIntegerGaussCoefficients& k);

// Bytes of work a call needs for rows of the given width.
inline int64_t IntegerGaussLaneBytes(int width, int channels) { return 40 * static_cast<int64_t>(width) * channels + 64; }

// Smooths the eight rows in place; work holds IntegerGaussLaneBytes bytes, 16-byte aligned. Returns false,
// with the rows untouched, when a causal or anticausal value left the range whose split into two 16-bit
// halves is exact (|v| >= 2^26): the caller then smooths those rows one by one.
template <int Channels>
bool SmoothIntegerRowsInLanes(const CIntegerGaussCoefficients& k, uint8_t* const rows[8], int width, void* work);

} // namespace Image
