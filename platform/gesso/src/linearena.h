// Compact storage of committed bitonal lines: lines packed one after another in growing chunks, each chunk followed
// by the padding of stored lines.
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
    // A stable place of length int16 values written by fill(place), which returns false to refuse what it wrote:
    // null is returned and the place is not taken.
    template <class F> const int16_t* AddFilled(size_t length, F fill)
    {
        if (NeedsOwnBlock(length)) {
            int16_t* own = NewOwnBlock(length);
            if (!fill(own)) {
                FreeOwnBlock(own);
                return nullptr;
            }
            KeepOwnBlock(own, length);
            return own;
        }
        int16_t* place = Room(length);
        if (!fill(place)) {
            return nullptr;
        }
        top += length;
        used += length;
        return place;
    }
    // Room for up to capacity values at the top of the last chunk, taken until Shrink; null (nothing taken) when the
    // last chunk has less room, so that a reservation never strands a chunk's tail.
    int16_t* Reserve(size_t capacity)
    {
        if (chunks.empty() || chunks.back().Capacity - top < capacity) {
            return nullptr;
        }
        int16_t* place = chunks.back().Data + top;
        top += capacity;
        used += capacity;
        return place;
    }
    // The reservation at place keeps its first kept values; the rest is given back, or counted wasted when
    // something was added after it.
    void Shrink(const int16_t* place, size_t capacity, size_t kept)
    {
        const size_t unused = capacity - kept;
        if (place + capacity == chunks.back().Data + top) {
            top -= unused;
            used -= unused;
        } else {
            wasted += unused;
        }
    }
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
    // A long line gets a block of its own, so that the current chunk's tail stays in use.
    bool NeedsOwnBlock(size_t length) const
    {
        return !chunks.empty() && chunks.back().Capacity - top < length && length > chunks.back().Capacity / 8;
    }
    static int16_t* NewOwnBlock(size_t length);
    static void FreeOwnBlock(int16_t* block);
    void KeepOwnBlock(int16_t* block, size_t length);
    // At least length values free at the top of the last chunk.
    int16_t* Room(size_t length)
    {
        if (chunks.empty() || chunks.back().Capacity - top < length) {
            AddChunk(length);
        }
        return chunks.back().Data + top;
    }

    std::vector<CChunk> chunks;
    size_t top = 0;      // used in the last chunk
    size_t used = 0;     // over all chunks
    size_t wasted = 0;
    size_t reserved = 0;
};

} // namespace Gesso
