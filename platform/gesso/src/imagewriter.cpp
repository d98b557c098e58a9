// The bitonal row writer.
#include "imagewriter.h"
#include <algorithm>
#include <cstring>
#include <loamobj/memory.h>
#include "image.h"

namespace Gesso {

namespace {
const size_t keptBuffers = 4;
const int largestRequest = 1 << 24; // words

// Room for one more element, growing geometrically.
template <class T> void Reserve(std::vector<T>& list)
{
    if (list.size() == list.capacity()) {
        list.reserve(2 * list.size() + 4);
    }
}
}

CLineWriter::CLineWriter(CImageStore* store, bool forFetch)
    : owner(forFetch ? nullptr : store), store(store),
      widest(2 * static_cast<size_t>(Image::MaxRLELineWords(store->Width())))
{
    pool.reserve(keptBuffers); // so that giving a buffer back never allocates
}

CLineWriter::~CLineWriter()
{
    DropReservation();
    // Rows still taken are committed as they stand; a malformed one is left as it was.
    while (!slots.empty()) {
        Commit(slots.back(), false);
        Drop(slots.size() - 1);
    }
    LObj::doFree(spare.Data);
    for (const CBuffer& buffer : pool) {
        LObj::doFree(buffer.Data);
    }
}

CLineWriter::CBuffer CLineWriter::NewBuffer(size_t capacity)
{
    if (spare.Data != nullptr && spare.Capacity >= capacity) {
        const CBuffer buffer = spare;
        spare = CBuffer{nullptr, 0};
        return buffer;
    }
    for (size_t i = pool.size(); i-- > 0;) {
        if (pool[i].Capacity >= capacity) {
            const CBuffer buffer = pool[i];
            pool[i] = pool.back();
            pool.pop_back();
            return buffer;
        }
    }
    return CBuffer{static_cast<int16_t*>(LObj::doAlloc(capacity * sizeof(int16_t))), capacity};
}

void CLineWriter::FreeBuffer(const CBuffer& buffer)
{
    if (spare.Data == nullptr && buffer.Capacity == widest) {
        spare = buffer;
    } else if (pool.size() < keptBuffers) {
        pool.push_back(buffer);
    } else {
        LObj::doFree(buffer.Data);
    }
}

int16_t* CLineWriter::GetLineBuffer(int y)
{
    if (static_cast<unsigned>(y) >= static_cast<unsigned>(store->Height())) {
        Fail(205);
    }
    return Take(y, widest);
}

int16_t* CLineWriter::GetLineBufferOfSize(int y, int words)
{
    if (static_cast<unsigned>(y) >= static_cast<unsigned>(store->Height())) {
        Fail(205);
    }
    if (words < 0 || words > largestRequest) {
        Fail(206);
    }
    return Take(y, std::max(2 * static_cast<size_t>(words), widest));
}

int16_t* CLineWriter::Take(int y, size_t capacity)
{
    CSlot* slot = Find(y);
    if (slot == nullptr) {
        store->StartRow(y);
        Reserve(slots); // before the buffer, which the push then cannot lose
        const CBuffer buffer = NewBuffer(capacity);
        const int16_t* current = store->Line(y);
        if (IsEmptyLine(current)) { // a row not yet produced, or white
            buffer.Data[0] = Image::RLE_END;
            buffer.Data[1] = -1;
        } else {
            std::memcpy(buffer.Data, current, LineLength(current) * sizeof(int16_t));
        }
        slots.emplace_back();
        slot = &slots.back(); // filled field by field: a whole-slot copy would wait for the line copy's stores
        slot->Y = y;
        slot->Takes = 0;
        slot->Buffer = buffer;
        slot->End = nullptr;
    } else if (slot->Buffer.Capacity < capacity) {
        Reserve(outgrown);
        const CBuffer grown = NewBuffer(capacity);
        std::memcpy(grown.Data, slot->Buffer.Data, slot->Buffer.Capacity * sizeof(int16_t));
        outgrown.push_back(COutgrown{y, slot->Buffer});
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
    int error;
    if (slot.End != nullptr) {
        const uintptr_t begin = reinterpret_cast<uintptr_t>(buffer.Data);
        const uintptr_t end = reinterpret_cast<uintptr_t>(slot.End);
        const bool inside = end > begin && end <= begin + buffer.Capacity * sizeof(int16_t)
            && (end - begin) % (2 * sizeof(int16_t)) == 0;
        length = inside ? (end - begin) / sizeof(int16_t) : 0;
        error = 209; // the end is not just past the line's terminator
    } else {
        length = FindLineEnd(buffer.Data, buffer.Capacity);
        error = 210; // runs not strictly increasing, outside the width, or no terminator
    }
    if (length == 0 || !store->CommitCheckedLine(slot.Y, buffer.Data, length)) {
        if (report) {
            Fail(error);
        }
        return false;
    }
    return true;
}

void CLineWriter::Drop(size_t index)
{
    const int y = slots[index].Y;
    FreeBuffer(slots[index].Buffer);
    for (size_t i = outgrown.size(); i-- > 0;) {
        if (outgrown[i].Y == y) {
            LObj::doFree(outgrown[i].Buffer.Data);
            outgrown[i] = outgrown.back();
            outgrown.pop_back();
        }
    }
    slots[index] = slots.back();
    slots.pop_back();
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

void CLineWriter::PutLine(int y, const int16_t* line, int length)
{
    CheckWholeLineRow(y);
    // The copy checks as it goes: a wrong length, no terminator, runs out of order or beyond the width.
    if (line == nullptr || length < 2 || length % 2 != 0 || static_cast<size_t>(length) > widest
        || !store->CommitCheckedLine(y, line, static_cast<size_t>(length))) {
        Fail(212);
    }
}

int16_t* CLineWriter::ReserveLine(int y)
{
    CheckWholeLineRow(y);
    DropReservation();
    int16_t* place = store->ReserveLine(widest);
    const bool inStore = place != nullptr;
    if (!inStore) { // no room left in the arena's chunk, or not a fetch: built in a buffer and copied
        place = NewBuffer(widest).Data;
    }
    reservation = CReservation{y, place, inStore};
    return place;
}

void CLineWriter::PutReservedLine(int y, const int16_t* end)
{
    if (reservation.Place == nullptr || reservation.Y != y) {
        Fail(213); // no line reserved for the row
    }
    const CReservation taken = reservation;
    reservation.Place = nullptr;
    const uintptr_t begin = reinterpret_cast<uintptr_t>(taken.Place);
    const uintptr_t past = reinterpret_cast<uintptr_t>(end);
    const bool inside = past > begin && past <= begin + widest * sizeof(int16_t)
        && (past - begin) % (2 * sizeof(int16_t)) == 0;
    const size_t length = inside ? (past - begin) / sizeof(int16_t) : 0;
    bool stored;
    if (taken.InStore) {
        stored = store->CommitReservedLine(y, taken.Place, widest, length);
    } else {
        stored = length != 0 && store->CommitCheckedLine(y, taken.Place, length);
        FreeBuffer(CBuffer{taken.Place, widest});
    }
    if (!stored) {
        Fail(212);
    }
}

void CLineWriter::DropReservation()
{
    if (reservation.Place == nullptr) {
        return;
    }
    if (reservation.InStore) {
        store->DropReservedLine(reservation.Place, widest);
    } else {
        FreeBuffer(CBuffer{reservation.Place, widest});
    }
    reservation.Place = nullptr;
}

void CLineWriter::CopyLine(int y, Image::IRLEImageReader* reader, int sourceY)
{
    CheckWholeLineRow(y);
    if (reader == nullptr) {
        Fail(214);
    }
    const int16_t* line = reader->GetLine(sourceY);
    const CImageStore* source = StoreOfReader(reader);
    bool stored;
    if (source != nullptr) {
        stored = store->CommitStoredLine(y, line, source->Width());
    } else { // another reader's line: found and checked as a line handed over whole
        const size_t length = line == nullptr ? 0 : ParseLine(line, widest, 0, store->Width());
        stored = length != 0 && store->CommitCheckedLine(y, line, length);
    }
    reader->ReleaseLine(sourceY);
    if (!stored) {
        Fail(212);
    }
}

void CLineWriter::Fetch(LObj::IObject* fetcher, int row)
{
    if (fetcher != castFetcher) { // the store's fetcher does not change: one cast for all its fetches
        typedFetcher = dynamic_cast<Image::IRLEImageFetcher*>(fetcher);
        if (typedFetcher == nullptr) {
            Fail(305);
        }
        castFetcher = fetcher;
    }
    typedFetcher->Fetch(row, this);
}

void CLineWriter::EndFetch()
{
    DropReservation(); // reserved and never put: not stored
    while (!slots.empty()) {
        if (!Commit(slots.back(), false)) {
            AbortFetch();
            Fail(304); // a line left taken after the fetch is malformed
        }
        store->CountKept();
        Drop(slots.size() - 1);
    }
}

void CLineWriter::AbortFetch()
{
    DropReservation();
    while (!slots.empty()) {
        Drop(slots.size() - 1);
    }
}

} // namespace Gesso
