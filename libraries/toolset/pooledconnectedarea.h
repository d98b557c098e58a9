// A connected area whose storage comes from a shared block pool (zero-filled blocks of one area each);
// deleting it gives the block back to that pool. It adds no fields.
#pragma once
#include <cstddef>
#include "connectedarea.h"
#include "toolset/sharedblockpool.h"

namespace Image {

template <CSharedBlockPool& pool> class CPooledConnectedArea : public CConnectedArea {
public:
    static void* operator new(size_t) { return pool.Alloc(); }
    static void operator delete(void* block) { pool.Free(block); }
};

} // namespace Image
