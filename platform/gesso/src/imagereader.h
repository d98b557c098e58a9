// Row readers of the three colorities over an image store: a range check, the fetch when the row is missing,
// a take count, and a pointer into the store.
#pragma once
#include <gesso/image.h>
#include "gessoerror.h"
#include "imagestore.h"
#include "rowtakes.h"

namespace Gesso {

template <class TBase> class CRowReader : public TBase {
public:
    explicit CRowReader(CImageStore* store) : store(store), takes(store->Height()) { store->Attach(&held); }
    ~CRowReader() override { store->Detach(&held); }

    void ReleaseLine(int y) override
    {
        if (!takes.Release(y)) {
            Fail(202); // not taken by this reader
        }
        held.store(takes.Total(), std::memory_order_relaxed);
    }

protected:
    void Take(int y)
    {
        if (static_cast<unsigned>(y) >= static_cast<unsigned>(store->Height())) {
            Fail(201);
        }
        store->Prepare(y);
        takes.Take(y);
        held.store(takes.Total(), std::memory_order_relaxed);
    }

    LObj::CPtr<CImageStore> store;
    CRowTakes takes;
    std::atomic<int> held{0}; // this reader's takes, for the store's count
};

template <class TPixel, class TInterface> class CPlaneReader final : public CRowReader<TInterface> {
public:
    explicit CPlaneReader(CImageStore* store) : CRowReader<TInterface>(store) {}
    const TPixel* GetLine(int y) override
    {
        this->Take(y);
        return reinterpret_cast<const TPixel*>(this->store->Row(y));
    }
};

typedef CPlaneReader<Image::CGrayColor, Image::IGrayImageReader> CGrayReader;
typedef CPlaneReader<Image::CRGBColor, Image::IRGBImageReader> CRGBReader;

class CLineReader final : public CRowReader<Image::IRLEImageReader> {
public:
    explicit CLineReader(CImageStore* store) : CRowReader<Image::IRLEImageReader>(store) {}
    const int16_t* GetLine(int y) override
    {
        Take(y);
        return store->Line(y);
    }
};

} // namespace Gesso
