// Bytes mapped through a 256-entry table, eight lookups a step read and written as one 64-bit word each.
#pragma once
#include <cstdint>
#include <cstring>

namespace Image {

inline void MapBytesThroughTable(const uint8_t* source, uint8_t* target, int count, const uint8_t* table)
{
    int i = 0;
    for (; i + 8 <= count; i += 8) {
        uint64_t in;
        std::memcpy(&in, source + i, 8);
        uint64_t out = 0;
#pragma GCC unroll 8
        for (int b = 0; b < 8; ++b) {
            out |= static_cast<uint64_t>(table[(in >> (8 * b)) & 0xFF]) << (8 * b);
        }
        std::memcpy(target + i, &out, 8);
    }
    for (; i < count; ++i) {
        target[i] = table[source[i]];
    }
}

} // namespace Image
