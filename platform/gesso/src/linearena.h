// Compact storage of committed bitonal lines: lines packed one after another in growing chunks.
#pragma once
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace Gesso {

class CLineArena {
public:
    CLineArena() = default;
    ~CLineArena();
    CLineArena(const CLineArena&) = delete;
    CLineArena& operator=(const CLineArena&) = delete;

    // A stable copy of length int16 values.
    const int16_t* Add(const int16_t* line, size_t length);
    // A line that the arena held is no longer referenced.
    void Retire(size_t length) { wasted += length; }
    size_t Live() const { return used - wasted; }
    size_t Wasted() const { return wasted; }
    size_t Reserved() const { return reserved; }
    // Repacks the lines that lines[0..count) point to (lines of no pixels are left alone), freeing the old chunks.
    void Compact(std::atomic<const int16_t*>* lines, int count, const int16_t* emptyLine);

private:
    struct CChunk {
        int16_t* Data;
        size_t Capacity;
    };
    void AddChunk(size_t atLeast);

    std::vector<CChunk> chunks;
    size_t top = 0;      // used in the last chunk
    size_t used = 0;     // over all chunks
    size_t wasted = 0;
    size_t reserved = 0;
};

} // namespace Gesso
