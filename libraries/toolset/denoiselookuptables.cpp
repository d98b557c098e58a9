// The denoise family's process-wide tables and each thread's position in the rounding offsets.
#include "denoiselookuptables.h"
#include <atomic>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <new>
#include <crt/crt.h>

namespace Image {

namespace {

std::mutex buildLock;
std::atomic<bool> lookupBuilt{ false };
std::atomic<bool> offsetsBuilt{ false };

// One run of the family on this thread: where the next line's start is read from the 0..31 table.
thread_local int sequenceCursor = 0;

// Into its slot, dropping what a build that ran out of memory left there; out of memory throws as the framework's
// allocations do, before any table is marked built.
void NewTable(uint8_t*& slot, size_t size)
{
    std::free(slot);
    slot = static_cast<uint8_t*>(std::malloc(size));
    if (slot == nullptr) {
        throw std::bad_alloc();
    }
}

} // namespace

int DenoiseDirectionCode(int gx, int gy)
{
    const double tan22 = 0.41421356237309503;
    const int ax = std::abs(gx);
    const int ay = std::abs(gy);
    if (tan22 * ay > ax) {
        return 2;
    }
    if (tan22 * ax > ay || (gx == 0 && gy == 0)) {
        return 0;
    }
    return gx * gy <= 0 ? 3 : 1;
}

CDenoiseLookupTables& CDenoiseLookupTables::Instance()
{
    static CDenoiseLookupTables tables;
    return tables;
}

CDenoiseLookupTables::~CDenoiseLookupTables()
{
    Reset();
}

bool CDenoiseLookupTables::IsBuilt() const
{
    return lookupBuilt.load(std::memory_order_acquire);
}

void CDenoiseLookupTables::Build()
{
    if (IsBuilt()) {
        return;
    }
    std::lock_guard<std::mutex> lock(buildLock);
    if (lookupBuilt.load(std::memory_order_relaxed)) {
        return;
    }
    NewTable(squareRoot, 10000);
    for (int i = 0, root = 0; i < 10000; ++i) {
        while ((root + 1) * (root + 1) <= i) {
            ++root;
        }
        squareRoot[i] = static_cast<uint8_t>(root);
    }
    NewTable(direction, 512 * 512);
    for (int gy = -255; gy <= 256; ++gy) {
        for (int gx = -255; gx <= 256; ++gx) {
            direction[(gx + 255) + 512 * (gy + 255)] = static_cast<uint8_t>(DenoiseDirectionCode(gx, gy));
        }
    }
    NewTable(distance127, 256);
    for (int i = 0; i < 256; ++i) {
        distance127[i] = static_cast<uint8_t>(std::abs(i - 127));
    }
    NewTable(divideBy3, 768);
    for (int i = 0; i < 768; ++i) {
        divideBy3[i] = static_cast<uint8_t>(i / 3);
    }
    NewTable(shiftedClamp, 512);
    for (int i = 0; i < 512; ++i) {
        shiftedClamp[i] = static_cast<uint8_t>(i < 128 ? 0 : (i > 383 ? 255 : i - 128));
    }
    lookupBuilt.store(true, std::memory_order_release);
}

void CDenoiseLookupTables::BuildOffsets()
{
    if (offsetsBuilt.load(std::memory_order_acquire)) {
        return;
    }
    std::lock_guard<std::mutex> lock(buildLock);
    if (offsetsBuilt.load(std::memory_order_relaxed)) {
        return;
    }
    NewTable(offsets16, OffsetTableSize + OffsetRunSlack);
    NewTable(offsets32, OffsetTableSize + OffsetRunSlack);
    // The generator's state is this thread's own, so the draws are the sequence after seed 1 whatever
    // other threads draw meanwhile.
    crt_srand(1);
    for (int i = 0; i < OffsetTableSize; ++i) {
        const int r = crt_rand();
        offsets16[i] = static_cast<uint8_t>(r & 15);
        offsets32[i] = static_cast<uint8_t>(r & 31);
    }
    std::memcpy(offsets16 + OffsetTableSize, offsets16, OffsetRunSlack);
    std::memcpy(offsets32 + OffsetTableSize, offsets32, OffsetRunSlack);
    offsetsBuilt.store(true, std::memory_order_release);
}

void CDenoiseLookupTables::ResetRandomSequence()
{
    sequenceCursor = 0;
}

int CDenoiseLookupTables::GetCursor()
{
    return sequenceCursor;
}

int CDenoiseLookupTables::StartRandomSequence()
{
    BuildOffsets();
    const int index = offsets32[sequenceCursor];
    ++sequenceCursor;
    if (sequenceCursor >= 32768) {
        sequenceCursor = offsets32[32768];
    }
    return index;
}

void CDenoiseLookupTables::Reset()
{
    std::lock_guard<std::mutex> lock(buildLock);
    lookupBuilt.store(false);
    offsetsBuilt.store(false);
    for (uint8_t** table : { &squareRoot, &direction, &distance127, &divideBy3, &shiftedClamp, &offsets16, &offsets32 }) {
        std::free(*table);
        *table = nullptr;
    }
}

} // namespace Image
