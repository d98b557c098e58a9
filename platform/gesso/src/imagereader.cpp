// Row readers of the three colorities over an image store: a range check, the fetch when the row is missing,
// a take count, and a pointer into the store.
#include <cstdlib>
#include <new>
#include <typeinfo>
#include <gesso/image.h>
#include "gessoerror.h"
#include "image.h"
#include "imagestore.h"
#include "rowtakes.h"

namespace Gesso {

// Local to this file, so that the type comparisons of the casts every new reader meets end at the first address.
namespace {

// The stored row of a gray or RGB image, the committed line of a bitonal one.
template <class TRow> inline const TRow* StoredRow(const CImageStore* store, int y)
{
    return reinterpret_cast<const TRow*>(store->Row(y));
}
template <> inline const int16_t* StoredRow<int16_t>(const CImageStore* store, int y) { return store->Line(y); }

// One level below the interface, so that the casts a caller makes on every new reader stay short.
template <class TInterface, class TRow> class CRowReader final : public TInterface {
public:
    explicit CRowReader(CImageStore* store)
        : store(store), takes(store->Height()), held(store->ClaimHeldSlot()), last(store->LastRead())
    {
    }
    ~CRowReader() override
    {
        CHeldCounts::Free(held);
        store->SetLastRead(last);
    }

    // Fetchers take a reader anew for every fetch: its block comes from malloc, without the framework's
    // locked bookkeeping of live blocks. A reader left alive still shows in the live count through its store.
    static void* operator new(size_t bytes)
    {
        void* block = std::malloc(bytes);
        if (block == nullptr) {
            throw std::bad_alloc();
        }
        return block;
    }
    static void operator delete(void* block) { std::free(block); }

    const TRow* GetLine(int y) override
    {
        if (static_cast<unsigned>(y) >= static_cast<unsigned>(store->Height())) {
            Fail(201);
        }
        store->Prepare(y);
        takes.Take(y);
        held->Count.store(takes.Total(), std::memory_order_relaxed);
        if (y == last - 1) {
            store->ReadAhead(y - 1); // rows going upwards: the next one
        }
        last = y;
        return StoredRow<TRow>(store.Ptr(), y);
    }
    void ReleaseLine(int y) override
    {
        if (!takes.Release(y)) {
            Fail(202); // not taken by this reader
        }
        held->Count.store(takes.Total(), std::memory_order_relaxed);
    }

    const CImageStore* Store() const { return store.Ptr(); }

private:
    LObj::CPtr<CImageStore> store;
    CRowTakes takes;
    CHeldCounts::CSlot* held; // this reader's takes, for the store's count
    int last;                 // the row taken last
};

typedef CRowReader<Image::IGrayImageReader, Image::CGrayColor> CGrayReader;
typedef CRowReader<Image::IRGBImageReader, Image::CRGBColor> CRGBReader;
typedef CRowReader<Image::IRLEImageReader, int16_t> CLineReader;

} // namespace

const CImageStore* StoreOfReader(const Image::IRLEImageReader* reader)
{
    // The exact type, compared by address (a type local to this file): a dynamic cast would cost more than the
    // copy it saves a check for.
    if (reader == nullptr || typeid(*reader) != typeid(CLineReader)) {
        return nullptr;
    }
    return static_cast<const CLineReader*>(reader)->Store();
}

LObj::CPtr<LObj::IObject> NewReader(CImageStore* store)
{
    switch (store->Colority()) {
    case Image::C_BW:
        return LObj::CPtr<LObj::IObject>(static_cast<Image::IRLEImageReader*>(new CLineReader(store)));
    case Image::C_Gray:
        return LObj::CPtr<LObj::IObject>(static_cast<Image::IGrayImageReader*>(new CGrayReader(store)));
    default:
        return LObj::CPtr<LObj::IObject>(static_cast<Image::IRGBImageReader*>(new CRGBReader(store)));
    }
}

} // namespace Gesso
