// A process-wide pool of fixed-size blocks that lives from its first user to its last, under a lock of its
// own: users on several threads may take and give back blocks at once.
#pragma once
#include <mutex>
#include "tesselapi.h"

namespace Image {

class CSharedBlockPool {
public:
    // Constant-initialised, so a pool at namespace scope needs no start-up order.
    explicit constexpr CSharedBlockPool(int blockSize) : blockSize(blockSize) {}
    CSharedBlockPool(const CSharedBlockPool&) = delete;
    CSharedBlockPool& operator=(const CSharedBlockPool&) = delete;

    // The first user creates the pool and the last one destroys it.
    void AddUser();
    void RemoveUser();

    // A zero-filled block; only while a user lives.
    void* Alloc();
    void Free(void* block);

    // Blocks taken and not given back (0 while no pool exists).
    int GetLiveCount();

private:
    std::mutex lock;
    int blockSize;
    int users = 0;
    LObj::CBlockManager* pool = nullptr;
};

} // namespace Image
