// The pixels of an image, shared by the image and its views.
#include "imagestore.h"
#include <algorithm>
#include <cstring>
#include <loamobj/memory.h>
#include "gessoerror.h"
#include "imagelimits.h"
#include "imagewriter.h"

namespace Gesso {

namespace {
// Below this, compaction would cost more than the waste.
const size_t compactionSlack = 16384;
}

// Holds pixels as writable storage, as a cache filled by a fetcher, or as one constant row.
// Writable and constant stores are ready once created, while a lazy one allocates its pixels at
// the first Produce and fetches under fetchMutex. Bitonal lines reach their row through Place,
// whichever commit method they come by; gray and RGB rows are written straight into the plane. A
// lazy row's produced state is stored with release and read with acquire, so a thread that sees it
// also sees the pixels.
void CImageStore::Fail(int line) { Gesso::Fail(line); }

CImageStore::CImageStore(int colority, int width, int height, TKind kind)
    : colority(colority), width(width), height(height), kind(kind)
{
    // The default id means that no thread is fetching; Prepare compares against it.
    fetchingThread.store(std::thread::id(), std::memory_order_relaxed);
}

CImageStore::~CImageStore()
{
    // The writer was made with a pointer to this store, so it goes while the blocks still exist.
    fetchWriter.Release();
    LObj::doFree(planeBlock);
    LObj::doFree(lines);
    LObj::doFree(state);
}

static void CheckSize(int colority, int width, int height)
{
    Require(colority >= Image::C_BW && colority <= Image::C_RGB, 101);
    Require(width >= 0 && height >= 0, 102);
    CheckImageSize(colority, width, height);
}

void CImageStore::AllocatePlane(int rowAlignment)
{
    // The last test accepts powers of two only: 8 & 7 is 0, but 12 & 11 is 8.
    Require(rowAlignment >= 1 && rowAlignment <= 64 && (rowAlignment & (rowAlignment - 1)) == 0, 104);
    const size_t align = static_cast<size_t>(rowAlignment);
    // Rounds up to the alignment: 10 RGB pixels are 30 bytes, and alignment 4 makes the stride 32.
    stride = (RowBytes() + align - 1) / align * align;
    const size_t bytes = stride * static_cast<size_t>(height);
    // New writable storage is zero bytes; a lazy image's rows are all written by its fetcher first.
    planeBlock = kind == K_Writable ? LObj::doAllocZeroed(bytes + 64) : LObj::doAlloc(bytes + 64);
    // Rounding up to 64 moves the base by at most 63 bytes, which the 64 extra ones cover. The
    // block's own address is kept for freeing.
    planeBase = reinterpret_cast<uint8_t*>((reinterpret_cast<uintptr_t>(planeBlock) + 63) & ~uintptr_t(63));
}

// Every row starts at the shared empty line, so a line pointer is not null even before its row is
// written.
void CImageStore::AllocateLines()
{
    lines = static_cast<std::atomic<const int16_t*>*>(
        LObj::doAlloc(sizeof(std::atomic<const int16_t*>) * static_cast<size_t>(height)));
    for (int y = 0; y < height; ++y) {
        new (&lines[y]) std::atomic<const int16_t*>(EmptyLine());
    }
}

LObj::CPtr<CImageStore> CImageStore::CreateWritable(int colority, int width, int height, int rowAlignment)
{
    CheckSize(colority, width, height);
    LObj::CPtr<CImageStore> store(new CImageStore(colority, width, height, K_Writable));
    if (colority == Image::C_BW) {
        store->AllocateLines();
    } else {
        store->AllocatePlane(rowAlignment);
    }
    return store;
}

LObj::CPtr<CImageStore> CImageStore::CreateLazy(int colority, int width, int height, LObj::IObject* fetcher)
{
    CheckSize(colority, width, height);
    Require(fetcher != nullptr, 105);
    LObj::CPtr<CImageStore> store(new CImageStore(colority, width, height, K_Lazy));
    store->fetcher = fetcher;
    // The extra byte keeps the request above zero for an image without rows.
    store->state = static_cast<std::atomic<uint8_t>*>(LObj::doAlloc(static_cast<size_t>(height) + 1));
    for (int y = 0; y < height; ++y) {
        new (&store->state[y]) std::atomic<uint8_t>(RS_Missing);
    }
    return store;
}

LObj::CPtr<CImageStore> CImageStore::CreateFill(int colority, int width, int height, const uint8_t* pixel)
{
    CheckSize(colority, width, height);
    LObj::CPtr<CImageStore> store(new CImageStore(colority, width, height, K_Fill));
    if (colority == Image::C_BW) {
        // At width 0 a black run would go from 0 to 0, so the line is left empty instead.
        if (pixel[0] != 0 && width > 0) { // black
            store->fillLine.push_back(0);
            store->fillLine.push_back(static_cast<int16_t>(width));
        }
        Terminate(store->fillLine);
        store->fillLine.resize(store->fillLine.size() + storedLinePadding);
        return store;
    }
    const size_t bpp = static_cast<size_t>(store->BytesPerPixel());
    store->planeBlock = LObj::doAlloc(store->RowBytes() + 64);
    store->planeBase = reinterpret_cast<uint8_t*>((reinterpret_cast<uintptr_t>(store->planeBlock) + 63) & ~uintptr_t(63));
    for (int x = 0; x < width; ++x) {
        std::memcpy(store->planeBase + static_cast<size_t>(x) * bpp, pixel, bpp);
    }
    store->stride = 0; // every row is the one row
    return store;
}

void CImageStore::Produce(int y)
{
    std::lock_guard<std::mutex> lock(fetchMutex);
    if (state[y].load(std::memory_order_acquire) == RS_Produced) {
        return; // another thread fetched it while this one waited
    }
    // Made at the first fetch and under the mutex, so the storage is allocated once, and not at
    // all for an image that is never read.
    if (fetchWriter.IsNull()) {
        if (colority == Image::C_BW) {
            AllocateLines();
            fetchWriter = LObj::CPtr<CFetchWriterBase>(new CLineWriter(this, true));
        } else {
            AllocatePlane(4);
            if (colority == Image::C_Gray) {
                fetchWriter = LObj::CPtr<CFetchWriterBase>(new CGrayWriter(this, true));
            } else {
                fetchWriter = LObj::CPtr<CFetchWriterBase>(new CRGBWriter(this, true));
            }
        }
    }
    // Lets Prepare recognise a fetcher that reads the image it is filling; that thread would
    // otherwise wait for the mutex it already holds.
    fetchingThread.store(std::this_thread::get_id(), std::memory_order_relaxed);
    ++stats.FetchCalls;
    try {
        fetchWriter->Fetch(fetcher.Ptr(), y);
    } catch (...) {
        // A row that was not finished stays unproduced, so a later read calls the fetcher again.
        // The thread id has to be cleared too, or that read would fail as a nested one.
        fetchWriter->AbortFetch();
        fetchingThread.store(std::thread::id(), std::memory_order_relaxed);
        throw;
    }
    fetchingThread.store(std::thread::id(), std::memory_order_relaxed);
    fetchWriter->EndFetch();
    // Checked only after EndFetch, which may still commit rows the fetcher had not given back.
    if (state[y].load(std::memory_order_relaxed) != RS_Produced) {
        Fail(302); // the fetcher did not produce the row it was asked for
    }
}

void CImageStore::Prefetch(int y, bool forWriting) const
{
    // The unsigned comparison also rejects negative rows, as -1 becomes 4294967295.
    if (colority == Image::C_BW || kind == K_Fill || static_cast<unsigned>(y) >= static_cast<unsigned>(height)) {
        return;
    }
    // A lazy row is read ahead once produced (its plane then exists); a fetch writes ahead in its own plane.
    if (kind == K_Lazy && !forWriting && state[y].load(std::memory_order_acquire) != RS_Produced) {
        return;
    }
    const char* row = reinterpret_cast<const char*>(Row(y));
    const size_t bytes = RowBytes();
    for (size_t offset = 0; offset < bytes; offset += 64) {
        if (forWriting) {
            __builtin_prefetch(row + offset, 1);
        } else {
            __builtin_prefetch(row + offset, 0);
        }
    }
}

void CImageStore::CommitLine(int y, const int16_t* line, size_t length)
{
    // A line of two values is only a terminator, so the row shares the static empty line and takes
    // no arena space.
    Place(y, length <= 2 ? EmptyLine() : arena.Add(line, length));
}

bool CImageStore::CommitCheckedLine(int y, const int16_t* line, size_t length)
{
    const int16_t* stored;
    if (length <= 2) {
        if (line[0] != Image::RLE_END || line[1] != -1) {
            return false;
        }
        stored = EmptyLine();
    } else {
        // The line is checked while it is copied. If it is malformed the result is null, and the
        // row keeps its earlier line.
        stored = arena.AddFilled(length, [&](int16_t* place) { return CopyCheckedLine(line, length, width, place); });
        if (stored == nullptr) {
            return false;
        }
    }
    Place(y, stored);
    return true;
}

bool CImageStore::CommitReservedLine(int y, int16_t* place, size_t capacity, size_t length)
{
    // On failure the whole place goes back to the arena and the row is left untouched.
    if (length == 0 || !CheckLine(place, length, width)) {
        arena.Shrink(place, capacity, 0);
        return false;
    }
    const bool empty = length <= 2;
    arena.Shrink(place, capacity, empty ? 0 : length);
    Place(y, empty ? EmptyLine() : place);
    return true;
}

bool CImageStore::CommitStoredLine(int y, const int16_t* line, int sourceWidth)
{
    const size_t length = StoredLineLength(line);
    // In a valid line the third value from the end is the last run's end, the largest coordinate:
    // in 5, 9, RLE_END, -1 it is 9. An end equal to the width still fits.
    if (sourceWidth > width && length > 2 && line[length - 3] > width) {
        return false;
    }
    CommitLine(y, line, length);
    return true;
}

void CImageStore::Place(int y, const int16_t* stored)
{
    const int16_t* old = lines[y].load(std::memory_order_relaxed);
    // The release makes the line's values visible before its pointer to a thread that loads it in
    // Line.
    lines[y].store(stored, std::memory_order_release);
    // The shared empty line is not in the arena, so it must not be counted as waste.
    if (old != EmptyLine()) {
        arena.Retire(LineLength(old));
    }
    if (kind == K_Lazy) {
        // Set after the pointer, so a reader that finds the row produced also finds its line.
        state[y].store(RS_Produced, std::memory_order_release);
        ++stats.RowsProduced;
    } else if (arena.Wasted() > arena.Live() + compactionSlack && Held() == 0) {
        // Writable images are not read on another thread while written, so no reader holds an old line here.
        arena.Compact(lines, height, EmptyLine());
    }
}

Gesso::Test::CFetchStats CImageStore::Stats()
{
    if (kind != K_Lazy) {
        return Gesso::Test::CFetchStats();
    }
    // The counters change during fetches, so this waits for a running one and copies them under
    // the lock.
    std::lock_guard<std::mutex> lock(fetchMutex);
    return stats;
}

size_t CImageStore::MemoryBytes() const
{
    size_t bytes = sizeof(*this);
    if (planeBlock != nullptr) {
        // A constant store has stride 0, so its single row is counted by its bytes instead.
        bytes += (kind == K_Fill ? RowBytes() : stride * static_cast<size_t>(height)) + 64;
    }
    if (lines != nullptr) {
        bytes += sizeof(lines[0]) * static_cast<size_t>(height) + arena.Reserved() * sizeof(int16_t);
    }
    if (state != nullptr) {
        bytes += static_cast<size_t>(height);
    }
    return bytes + fillLine.size() * sizeof(int16_t);
}

} // namespace Gesso
