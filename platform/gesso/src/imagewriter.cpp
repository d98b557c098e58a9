// The bitonal row writer.
#include "imagewriter.h"
#include <algorithm>
#include <cstring>
#include <loamobj/memory.h>

namespace Gesso {

namespace {
const size_t keptBuffers = 4;
const int largestRequest = 1 << 24; // words
}

CLineWriter::CLineWriter(CImageStore* store, bool forFetch) : owner(forFetch ? nullptr : store), store(store) {}

CLineWriter::~CLineWriter()
{
    // Rows still taken are committed as they stand; a malformed one is left as it was.
    while (!slots.empty()) {
        Commit(slots.back(), false);
        Drop(slots.size() - 1);
    }
    for (const CBuffer& buffer : pool) {
        LObj::doFree(buffer.Data);
    }
}

CLineWriter::CBuffer CLineWriter::NewBuffer(size_t capacity)
{
    for (size_t i = 0; i < pool.size(); ++i) {
        if (pool[i].Capacity >= capacity) {
            const CBuffer buffer = pool[i];
            pool.erase(pool.begin() + static_cast<std::ptrdiff_t>(i));
            return buffer;
        }
    }
    return CBuffer{static_cast<int16_t*>(LObj::doAlloc(capacity * sizeof(int16_t))), capacity};
}

void CLineWriter::FreeBuffer(const CBuffer& buffer)
{
    if (pool.size() < keptBuffers) {
        pool.push_back(buffer);
    } else {
        LObj::doFree(buffer.Data);
    }
}

CLineWriter::CSlot* CLineWriter::Find(int y)
{
    for (size_t i = slots.size(); i-- > 0;) {
        if (slots[i].Y == y) {
            return &slots[i];
        }
    }
    return nullptr;
}

int16_t* CLineWriter::GetLineBuffer(int y) { return GetLineBufferOfSize(y, Image::MaxRLELineWords(store->Width())); }

int16_t* CLineWriter::GetLineBufferOfSize(int y, int words)
{
    if (static_cast<unsigned>(y) >= static_cast<unsigned>(store->Height())) {
        Fail(205);
    }
    if (words < 0 || words > largestRequest) {
        Fail(206);
    }
    const size_t capacity = 2 * static_cast<size_t>(std::max(words, Image::MaxRLELineWords(store->Width())));
    CSlot* slot = Find(y);
    if (slot == nullptr) {
        store->StartRow(y);
        CSlot fresh{y, 0, NewBuffer(capacity), nullptr, {}};
        const int16_t* current = store->Line(y);
        std::memcpy(fresh.Buffer.Data, current, LineLength(current) * sizeof(int16_t));
        slots.push_back(std::move(fresh));
        slot = &slots.back();
    } else if (slot->Buffer.Capacity < capacity) {
        const CBuffer grown = NewBuffer(capacity);
        std::memcpy(grown.Data, slot->Buffer.Data, slot->Buffer.Capacity * sizeof(int16_t));
        slot->Outgrown.push_back(slot->Buffer);
        slot->Buffer = grown;
        slot->End = nullptr;
    }
    ++slot->Takes;
    return slot->Buffer.Data;
}

void CLineWriter::SetLineEnd(int y, const int16_t* end)
{
    CSlot* slot = Find(y);
    if (slot == nullptr) {
        Fail(207); // the row is not taken
    }
    slot->End = end;
}

bool CLineWriter::Commit(CSlot& slot, bool report)
{
    const CBuffer& buffer = slot.Buffer;
    size_t length;
    if (slot.End != nullptr) {
        const uintptr_t begin = reinterpret_cast<uintptr_t>(buffer.Data);
        const uintptr_t end = reinterpret_cast<uintptr_t>(slot.End);
        const bool inside = end > begin && end <= begin + buffer.Capacity * sizeof(int16_t)
            && (end - begin) % (2 * sizeof(int16_t)) == 0;
        const size_t given = inside ? (end - begin) / sizeof(int16_t) : 0;
        length = inside ? ParseLine(buffer.Data, given, 0, store->Width()) : 0;
        if (length != given || length == 0) {
            if (report) {
                Fail(209); // the end is not just past the line's terminator
            }
            return false;
        }
    } else {
        length = ParseLine(buffer.Data, buffer.Capacity, 0, store->Width());
        if (length == 0) {
            if (report) {
                Fail(210); // runs not strictly increasing, outside the width, or no terminator
            }
            return false;
        }
    }
    store->CommitLine(slot.Y, buffer.Data, length);
    return true;
}

void CLineWriter::Drop(size_t index)
{
    CSlot& slot = slots[index];
    FreeBuffer(slot.Buffer);
    for (const CBuffer& old : slot.Outgrown) {
        LObj::doFree(old.Data);
    }
    slots.erase(slots.begin() + static_cast<std::ptrdiff_t>(index));
}

void CLineWriter::ReleaseLine(int y)
{
    CSlot* slot = Find(y);
    if (slot == nullptr) {
        Fail(208); // not taken by this writer
    }
    Commit(*slot, true);
    slot->End = nullptr;
    if (--slot->Takes == 0) {
        Drop(static_cast<size_t>(slot - slots.data()));
    }
}

void CLineWriter::Fetch(LObj::IObject* fetcher, int row)
{
    Image::IRLEImageFetcher* typed = dynamic_cast<Image::IRLEImageFetcher*>(fetcher);
    if (typed == nullptr) {
        Fail(305);
    }
    typed->Fetch(row, this);
}

void CLineWriter::EndFetch()
{
    while (!slots.empty()) {
        CSlot& slot = slots.back();
        if (!Commit(slot, false)) {
            AbortFetch();
            Fail(304); // a line left taken after the fetch is malformed
        }
        store->CountKept();
        Drop(slots.size() - 1);
    }
}

void CLineWriter::AbortFetch()
{
    while (!slots.empty()) {
        Drop(slots.size() - 1);
    }
}

} // namespace Gesso
