// The pixels of an image, shared by the image and its views: writable storage, a lazy fetcher cache, or one
// constant row. Gray and RGB rows lie in one 64-byte aligned plane; bitonal lines are packed compactly.
#pragma once
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <mutex>
#include <thread>
#include <vector>
#include <loamobj/object.h>
#include <gesso/image.h>
#include <gesso/test_hooks.h>
#include "heldcounts.h"
#include "linearena.h"
#include "rleline.h"

namespace Gesso {

class CFetchWriterBase;

class CImageStore : public LObj::IObject {
public:
    enum TKind { K_Writable = 0, K_Lazy = 1, K_Fill = 2 };
    enum TRowState : uint8_t { RS_Missing = 0, RS_Started = 1, RS_Produced = 2 };

    static LObj::CPtr<CImageStore> CreateWritable(int colority, int width, int height, int rowAlignment);
    static LObj::CPtr<CImageStore> CreateLazy(int colority, int width, int height, LObj::IObject* fetcher);
    static LObj::CPtr<CImageStore> CreateFill(int colority, int width, int height, const uint8_t* pixel);
    ~CImageStore() override;

    int Colority() const { return colority; }
    int Width() const { return width; }
    int Height() const { return height; }
    TKind Kind() const { return kind; }
    int BytesPerPixel() const { return colority == Image::C_RGB ? 3 : 1; }
    size_t Stride() const { return stride; }
    size_t RowBytes() const { return static_cast<size_t>(width) * static_cast<size_t>(BytesPerPixel()); }

    // Gray and RGB: the row's storage (for a fill, the one row). Valid once the row exists.
    uint8_t* Row(int y) const { return planeBase + static_cast<size_t>(y) * stride; }
    // Bitonal: the committed line.
    const int16_t* Line(int y) const
    {
        return kind == K_Fill ? fillLine.data() : lines[y].load(std::memory_order_acquire);
    }

    // Asks the memory for a gray or RGB row ahead of its use (for reading, only a row that is there to read).
    // Rows read upwards defeat the processor's own read-ahead; and a fetcher that writes one row per fetch
    // waits at the end of each fetch for that row's stores, since taking and dropping its reader and the fetch
    // mutex are locked instructions. Rows outside the image are ignored.
    void ReadAhead(int y) const { Prefetch(y, false); }
    void WriteAhead(int y) const { Prefetch(y, true); }
    // The last row taken by the last reader that went, so that a reader made for one row knows the way rows go.
    int LastRead() const { return lastRead.load(std::memory_order_relaxed); }
    void SetLastRead(int y) { lastRead.store(y, std::memory_order_relaxed); }

    // Makes row y readable: for a lazy image, fetches it unless produced. A reader inside the image's own fetch
    // is an internal error.
    void Prepare(int y)
    {
        if (kind == K_Lazy) {
            const std::thread::id fetching = fetchingThread.load(std::memory_order_relaxed);
            if (fetching != std::thread::id() && fetching == std::this_thread::get_id()) {
                Fail(301);
            }
            if (state[y].load(std::memory_order_acquire) != RS_Produced) {
                Produce(y);
            }
        }
    }

    // Writers of the image and of a lazy image's fetch.
    void StartRow(int y)
    {
        // A lazy row is not cleared before its fetcher first writes it: fetchers fill the rows they produce, and
        // clearing would add a pass over every row to the cost of reading a lazy image.
        if (kind == K_Lazy && state[y].load(std::memory_order_relaxed) == RS_Missing) {
            state[y].store(RS_Started, std::memory_order_relaxed);
        }
    }
    void CommitRow(int y) // gray and RGB
    {
        if (kind == K_Lazy) {
            state[y].store(RS_Produced, std::memory_order_release);
            ++stats.RowsProduced;
        }
    }
    void CommitLine(int y, const int16_t* line, size_t length); // bitonal, a valid line
    // Bitonal: checks the line (length even, at least 2) while storing it; false, and nothing stored, when malformed.
    bool CommitCheckedLine(int y, const int16_t* line, size_t length);
    // Bitonal, lazy: a place for a line of up to capacity values, written where it is to stay, or null (the caller
    // then builds the line elsewhere). Only a lazy image's fetch writer adds lines to its arena, and the arena is not
    // repacked, so the place stays put until committed or dropped.
    int16_t* ReserveLine(size_t capacity) { return kind == K_Lazy ? arena.Reserve(capacity) : nullptr; }
    // Checks the reserved line of length values (0: none) and makes it row y's, giving the rest of the place back;
    // false, and nothing stored, when malformed.
    bool CommitReservedLine(int y, int16_t* place, size_t capacity, size_t length);
    void DropReservedLine(const int16_t* place, size_t capacity) { arena.Shrink(place, capacity, 0); }
    // Bitonal: a line held by a store sourceWidth wide, valid there, copied as row y's; only its last coordinate
    // needs a check, against a narrower width. False, and nothing stored, when it lies beyond.
    bool CommitStoredLine(int y, const int16_t* line, int sourceWidth);
    void CountKept() { ++stats.RowsKeptWithoutCommit; }

    // Rows held by readers, counted by each reader without locked instructions (a locked add per row would wait
    // for the row copies still in flight); the store sums the counts of its readers' slots.
    CHeldCounts::CSlot* ClaimHeldSlot() { return held.Claim(); }
    int Held() const { return held.Total(); }
    Gesso::Test::CFetchStats Stats();

    // Bytes the store holds, for tests of its memory.
    size_t MemoryBytes() const;

private:
    CImageStore(int colority, int width, int height, TKind kind);
    void AllocatePlane(int rowAlignment);
    void AllocateLines();
    void Produce(int y);
    void Prefetch(int y, bool forWriting) const;
    void Place(int y, const int16_t* stored); // a stored bitonal line becomes row y's
    [[noreturn]] static void Fail(int line);

    int colority;
    int width;
    int height;
    TKind kind;

    size_t stride = 0;
    void* planeBlock = nullptr;
    uint8_t* planeBase = nullptr;

    std::atomic<const int16_t*>* lines = nullptr;
    CLineArena arena;
    CLine fillLine;

    std::atomic<uint8_t>* state = nullptr;
    LObj::CPtr<LObj::IObject> fetcher;
    LObj::CPtr<CFetchWriterBase> fetchWriter;
    std::mutex fetchMutex;
    std::atomic<std::thread::id> fetchingThread;
    Gesso::Test::CFetchStats stats;

    CHeldCounts held;
    std::atomic<int> lastRead{-1};
};

// The writer a lazy image hands to its fetcher, reused over fetches.
class CFetchWriterBase : public virtual LObj::IObject {
public:
    virtual void Fetch(LObj::IObject* fetcher, int row) = 0; // calls the fetcher
    virtual void EndFetch() = 0;                             // keeps what is still taken
    virtual void AbortFetch() = 0;                           // forgets what is still taken
};

} // namespace Gesso
