// A pool of fixed-size blocks carved from pages, for large numbers of small records.
#include <algorithm>
#include <cstdint>
#include <functional>
#include "loamobj/errors.h"
#include "loamobj/memory.h"

namespace LObj {

CBlockManager::CBlockManager(int blockSize, int pageSize) : blockSize(blockSize), pageSize(pageSize)
{
    if (blockSize <= 0 || blockSize > (1 << 30)) {
        GenerateInternalError("loamobj", 10);
        this->blockSize = 16;
    }
    // Every block keeps the 16-byte alignment of the page it lies in.
    this->blockSize = (this->blockSize + 15) / 16 * 16;
    blocksPerPage = std::max(1, pageSize / this->blockSize);
}

CBlockManager::~CBlockManager()
{
    for (char* page : pages) {
        doFree(page);
    }
}

void CBlockManager::AddPage()
{
    char* page = static_cast<char*>(doAlloc(static_cast<size_t>(blockSize) * static_cast<size_t>(blocksPerPage)));
    pages.insert(std::upper_bound(pages.begin(), pages.end(), page, std::less<char*>()), page);
    // Linked back to front, so that blocks are handed out in address order.
    for (int i = blocksPerPage - 1; i >= 0; --i) {
        void* block = page + static_cast<size_t>(i) * static_cast<size_t>(blockSize);
        *static_cast<void**>(block) = freeList;
        freeList = block;
    }
}

void* CBlockManager::Alloc()
{
    if (freeList == nullptr) {
        AddPage();
    }
    void* block = freeList;
    freeList = *static_cast<void**>(block);
    ++liveCount;
    return block;
}

void CBlockManager::Free(void* block)
{
    if (block == nullptr) {
        return;
    }
    char* p = static_cast<char*>(block);
    auto next = std::upper_bound(pages.begin(), pages.end(), p, std::less<char*>());
    const uintptr_t pageBytes = static_cast<uintptr_t>(blockSize) * static_cast<uintptr_t>(blocksPerPage);
    const uintptr_t offset = next == pages.begin()
        ? pageBytes
        : reinterpret_cast<uintptr_t>(p) - reinterpret_cast<uintptr_t>(*(next - 1));
    if (offset >= pageBytes || offset % static_cast<uintptr_t>(blockSize) != 0) {
        GenerateInternalError("loamobj", 11);
        return;
    }
    *static_cast<void**>(block) = freeList;
    freeList = block;
    --liveCount;
}

int CBlockManager::GetLiveCount() const
{
    return liveCount;
}

} // namespace LObj
