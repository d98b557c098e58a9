// A process-wide block pool with a count of its users.
#include "sharedblockpool.h"
#include <cstring>
#include <type_traits>
#include "objectmodel.h"

namespace Image {

// Pools sit at namespace scope in the module: nothing may run for them at unload.
static_assert(std::is_trivially_destructible<std::mutex>::value, "a pool's lock needs no destruction");

void CSharedBlockPool::AddUser()
{
    const std::lock_guard<std::mutex> guard(lock);
    if (users == 0) {
        pool = new LObj::CBlockManager(blockSize);
    }
    ++users;
}

void CSharedBlockPool::RemoveUser()
{
    LObj::CBlockManager* last = nullptr;
    {
        const std::lock_guard<std::mutex> guard(lock);
        if (--users == 0) {
            last = pool;
            pool = nullptr;
        }
    }
    delete last;
}

void* CSharedBlockPool::Alloc()
{
    void* block;
    {
        const std::lock_guard<std::mutex> guard(lock);
        block = CheckedPointer(pool)->Alloc();
    }
    std::memset(block, 0, static_cast<size_t>(blockSize));
    return block;
}

void CSharedBlockPool::Free(void* block)
{
    if (block == nullptr) {
        return;
    }
    const std::lock_guard<std::mutex> guard(lock);
    CheckedPointer(pool)->Free(block);
}

int CSharedBlockPool::GetLiveCount()
{
    const std::lock_guard<std::mutex> guard(lock);
    return pool != nullptr ? pool->GetLiveCount() : 0;
}

} // namespace Image
