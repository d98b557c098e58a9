// Compact storage of committed bitonal lines.
#include "linearena.h"
#include <algorithm>
#include <cstring>
#include <loamobj/memory.h>
#include "rleline.h"

namespace Gesso {

namespace {
// Chunks double from small to a cap, so a small image stays small and a large one wastes at most one chunk.
const size_t firstChunk = 1024;
const size_t largestChunk = 1 << 15;
}

CLineArena::~CLineArena()
{
    for (const CChunk& chunk : chunks) {
        LObj::doFree(chunk.Data);
    }
}

void CLineArena::AddChunk(size_t atLeast)
{
    // Half of firstChunk stands in for a previous chunk, so doubling gives the first one exactly
    // 1024 values.
    const size_t previous = chunks.empty() ? firstChunk / 2 : chunks.back().Capacity;
    // A request above the cap still gets its full size: 40000 values make a chunk of 40000, not
    // 32768.
    const size_t capacity = std::max(atLeast, std::min(previous * 2, largestChunk));
    if (!chunks.empty()) {
        // Adding the tail to both counters leaves Live() unchanged: with 1000 of 1024 values
        // taken, each grows by 24.
        used += chunks.back().Capacity - top; // the unused tail of the last chunk is lost
        wasted += chunks.back().Capacity - top;
    }
    chunks.push_back(CChunk{static_cast<int16_t*>(LObj::doAlloc((capacity + storedLinePadding) * sizeof(int16_t))), capacity});
    top = 0;
    reserved += capacity;
}

int16_t* CLineArena::NewOwnBlock(size_t length)
{
    return static_cast<int16_t*>(LObj::doAlloc((length + storedLinePadding) * sizeof(int16_t)));
}

void CLineArena::FreeOwnBlock(int16_t* block) { LObj::doFree(block); }

void CLineArena::KeepOwnBlock(int16_t* block, size_t length)
{
    // Goes in before the last chunk, because top describes chunks.back(), which must remain the
    // chunk being filled. NeedsOwnBlock refuses when there are no chunks, so the position exists.
    chunks.insert(chunks.end() - 1, CChunk{block, length});
    used += length;
    reserved += length;
}

const int16_t* CLineArena::Add(const int16_t* line, size_t length)
{
    return AddFilled(length, [line, length](int16_t* place) {
        std::memcpy(place, line, length * sizeof(int16_t));
        return true;
    });
}

void CLineArena::Compact(std::atomic<const int16_t*>* lines, int count, const int16_t* emptyLine)
{
    std::vector<CChunk> old;
    old.swap(chunks);
    // Read before the counters are reset; it sizes one chunk for all the surviving lines.
    const size_t live = Live();
    top = used = wasted = reserved = 0;
    if (live > 0) {
        AddChunk(live);
    }
    for (int y = 0; y < count; ++y) {
        const int16_t* line = lines[y].load(std::memory_order_relaxed);
        // The empty line is a shared marker recognised by its address, so its pointer must stay as
        // it is.
        if (line != emptyLine) {
            lines[y].store(Add(line, LineLength(line)), std::memory_order_relaxed);
        }
    }
    // Freed last, since the loop above copies out of these chunks. Pointers to lines obtained
    // before the call dangle from here on, so no reader may still hold one.
    for (const CChunk& chunk : old) {
        LObj::doFree(chunk.Data);
    }
}

} // namespace Gesso
