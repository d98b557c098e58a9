// Inverting a run of bytes (every byte x becomes 255 - x): the vector road and its scalar reference; and
// a row inverted under a region line.
#pragma once
#include <cstdint>

namespace Image {

// Bytes of an n-byte run done by 16-byte vector steps from its start: 16 * floor((n - 1) / 16), so that 1
// to 16 bytes are always left and runs of 16 bytes or fewer take no vector step.
inline int InvertVectorBytes(int n) { return n > 16 ? 16 * ((n - 1) / 16) : 0; }

// Vector steps over the first InvertVectorBytes(n) bytes (on the AVX2 road its own steps, the same bytes),
// then the bytes left by one step over the last 16; a run of 16 bytes or fewer one byte at a time. src may
// equal dst, or the two not overlap.
void InvertBytes(const uint8_t* src, uint8_t* dst, int n);
// One byte at a time throughout: the reference the vector road must match.
void InvertBytesScalar(const uint8_t* src, uint8_t* dst, int n);

// Bytes under the runs of a region line become 255 - x, the rest of the row is copied; runs may reach
// beyond the row on either side (an empty run is the internal error ("invert", 50)).
void InvertRowInRegion(const uint8_t* source, const int16_t* line, uint8_t* out, int width, int pixelBytes);

} // namespace Image
