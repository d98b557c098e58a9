// The framework allocator and its fixed-size block pools.
#pragma once
#include <cstddef>
#include <vector>
#include "platform.h"

namespace LObj {

// Never returns null: throws std::bad_alloc when memory runs out. Aligned to at least 16 bytes.
LOAM_API void* doAlloc(size_t bytes);
// The same, every byte zero. A large block the system hands out fresh is zero already and is not
// written again, so that a large image costs no extra pass over its memory.
LOAM_API void* doAllocZeroed(size_t bytes);
LOAM_API void doFree(void* p);

// A pool of fixed-size blocks carved from pages; not synchronised (callers guard shared pools).
class LOAM_API CBlockManager {
public:
    explicit CBlockManager(int blockSize, int pageSize = 65536);
    ~CBlockManager();
    CBlockManager(const CBlockManager&) = delete;
    CBlockManager& operator=(const CBlockManager&) = delete;

    void* Alloc();           // uninitialised, 16-byte aligned
    void Free(void* block);  // null ignored; a foreign block is an internal error
    int GetLiveCount() const;

private:
    void AddPage();

    int blockSize;
    int pageSize;
    int blocksPerPage;
    std::vector<char*> pages; // sorted by address, so that Free can tell a foreign block
    void* freeList = nullptr;
    int liveCount = 0;
};

class IMemoryManager;

// Selects a memory manager for its lifetime; the stand-in has only one, so it does nothing.
class CMemoryManagerSwitcher {
public:
    explicit CMemoryManagerSwitcher(IMemoryManager* = nullptr) {}
};

} // namespace LObj
