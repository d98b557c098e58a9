// Row writers over an image store. Gray and RGB buffers are the rows' own storage; bitonal buffers are
// max-width scratch lines, checked and packed into the store on release. The same classes serve a lazy
// image's fetch, where a release produces the row and rows still taken after the fetch are kept.
#pragma once
#include <cstddef>
#include <vector>
#include <gesso/image.h>
#include "gessoerror.h"
#include "imagestore.h"
#include "rowtakes.h"

namespace Gesso {

template <class TPixel, class TInterface, class TFetcher>
class CPlaneWriter final : public TInterface, public CFetchWriterBase {
public:
    // A fetch writer belongs to its store and does not hold it.
    CPlaneWriter(CImageStore* store, bool forFetch)
        : owner(forFetch ? nullptr : store), store(store), takes(store->Height())
    {
    }

    TPixel* GetLineBuffer(int y) override
    {
        if (static_cast<unsigned>(y) >= static_cast<unsigned>(store->Height())) {
            Fail(203);
        }
        store->StartRow(y);
        takes.Take(y);
        if (!fetchStarted) { // a fetch's first row: when fetches go down one row at a time, ask for a later row
            fetchStarted = true;
            if (y == last + 1) {
                store->WriteAhead(y + 2);
            }
        }
        last = y;
        return reinterpret_cast<TPixel*>(store->Row(y));
    }
    void ReleaseLine(int y) override
    {
        if (!takes.Release(y)) {
            Fail(204); // not taken by this writer
        }
        store->CommitRow(y);
    }

    void Fetch(LObj::IObject* fetcher, int row) override
    {
        if (fetcher != castFetcher) { // the store's fetcher does not change: one cast for all its fetches
            typedFetcher = dynamic_cast<TFetcher*>(fetcher);
            if (typedFetcher == nullptr) {
                Fail(303);
            }
            castFetcher = fetcher;
        }
        fetchStarted = false;
        typedFetcher->Fetch(row, this);
    }
    void EndFetch() override
    {
        takes.ForEachTaken([this](int y, int) {
            store->CommitRow(y);
            store->CountKept();
        });
        takes.Clear();
    }
    void AbortFetch() override { takes.Clear(); }

private:
    LObj::CPtr<CImageStore> owner;
    CImageStore* store;
    CRowTakes takes;
    LObj::IObject* castFetcher = nullptr;
    TFetcher* typedFetcher = nullptr;
    bool fetchStarted = true; // no fetch, or a row taken in this one
    int last = -2;            // the row taken last
};

typedef CPlaneWriter<Image::CGrayColor, Image::IGrayImageWriter, Image::IGrayImageFetcher> CGrayWriter;
typedef CPlaneWriter<Image::CRGBColor, Image::IRGBImageWriter, Image::IRGBImageFetcher> CRGBWriter;

class CLineWriter final : public Image::IRLEImageWriter, public CFetchWriterBase {
public:
    CLineWriter(CImageStore* store, bool forFetch);
    ~CLineWriter() override;

    int16_t* GetLineBuffer(int y) override;
    int16_t* GetLineBufferOfSize(int y, int words) override;
    void SetLineEnd(int y, const int16_t* end) override;
    void ReleaseLine(int y) override;
    void PutLine(int y, const int16_t* line, int length) override;
    int16_t* ReserveLine(int y) override;
    void PutReservedLine(int y, const int16_t* end) override;
    void CopyLine(int y, Image::IRLEImageReader* reader, int sourceY) override;

    void Fetch(LObj::IObject* fetcher, int row) override;
    void EndFetch() override;
    void AbortFetch() override;

private:
    struct CBuffer {
        int16_t* Data;
        size_t Capacity; // int16 values
    };
    struct CSlot {
        int Y;
        int Takes;
        CBuffer Buffer;
        const int16_t* End;
    };
    struct CReservation { // a widest-line place: in the store's arena, or a buffer of this writer
        int Y;
        int16_t* Place;
        bool InStore;
    };
    struct COutgrown { // a buffer replaced by a larger one, kept until its row's last release
        int Y;
        CBuffer Buffer;
    };

    // The slot of row y; the last one taken is looked at first.
    CSlot* Find(int y)
    {
        for (size_t i = slots.size(); i-- > 0;) {
            if (slots[i].Y == y) {
                return &slots[i];
            }
        }
        return nullptr;
    }
    // The buffer of row y (inside the image), of at least capacity values.
    int16_t* Take(int y, size_t capacity);
    // Checks the slot's line and stores it; false (nothing stored) when malformed and report is off.
    bool Commit(CSlot& slot, bool report);
    void Drop(size_t index);
    // A row y inside the image and not taken by this writer, for the calls that store a line whole.
    void CheckWholeLineRow(int y)
    {
        if (static_cast<unsigned>(y) >= static_cast<unsigned>(store->Height())) {
            Fail(205);
        }
        if (Find(y) != nullptr) {
            Fail(211); // a taken row's buffer would overwrite the line at its release
        }
    }
    void DropReservation();
    CBuffer NewBuffer(size_t capacity);
    void FreeBuffer(const CBuffer& buffer);

    LObj::CPtr<CImageStore> owner;
    CImageStore* store;
    size_t widest; // int16 values of the widest line
    std::vector<CSlot> slots;
    std::vector<COutgrown> outgrown;
    CBuffer spare{nullptr, 0}; // a widest-line buffer given back, for the next row
    std::vector<CBuffer> pool; // further buffers given back
    CReservation reservation{-1, nullptr, false};
    LObj::IObject* castFetcher = nullptr;
    Image::IRLEImageFetcher* typedFetcher = nullptr;
};

} // namespace Gesso
