// The package locator and the model data cache: one load per name, run outside the lock while later callers
// for the name wait; nothing found or a failed load caches nothing.
#include <atomic>
#include <chrono>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>
#include <loamobj/errors.h>
#include "lml/test_hooks.h"

namespace LML {

namespace {

// Loads model data by name and shares the loaded object between callers. getData looks in the
// cached objects, marks the name as loading, and then, without the lock, lets the locator search
// the package folders and DataLoad run the caller's loader. Each cache enters itself in a set
// guarded by this lock, and the test functions walk that set. They take this lock first and a
// cache's own mutex second, an order that new code must keep to avoid a deadlock.
std::mutex cachesLock;
// Built when the library loads, so before the static objects of any module that uses it, and destroyed after
// them: a cache that a module keeps in a static object outlives no part of this.
std::set<CModelDataCache*> caches;
std::set<CModelDataCache*>& Caches()
{
    return caches;
}
std::atomic<int> loadDelay { 0 };

} // namespace

struct CCacheAccess {
    static void Clear(CModelDataCache& cache)
    {
        // Declared outside the locked block, so the swapped-out objects are released after the
        // mutex is free and their destructors do not run under it.
        std::map<LObj::CUnicodeString, LObj::CPtr<LObj::IObject>> dropped;
        {
            std::lock_guard<std::mutex> guard(cache.mutex);
            dropped.swap(cache.objects);
            cache.loadCounts.clear();
        }
    }
    static int LoadCount(const CModelDataCache& cache, const LObj::CUnicodeString& name)
    {
        std::lock_guard<std::mutex> guard(const_cast<CModelDataCache&>(cache).mutex);
        const auto found = cache.loadCounts.find(name);
        return found == cache.loadCounts.end() ? 0 : found->second;
    }
};

void CModelDataLocator::AddPackage(const LObj::CUnicodeString& folder)
{
    folders.push_back(folder);
}

bool CModelDataLocator::FindFile(const LObj::CUnicodeString& fileName, LObj::CUnicodeString& path) const
{
    for (const LObj::CUnicodeString& folder : folders) {
        const std::wstring& text = folder.Str();
        const LObj::CUnicodeString candidate = !text.empty() && text.back() == L'/' ? folder + fileName : folder + L"/" + fileName;
        const std::string bytes = candidate.ToUtf8();
        struct stat info;
        // A directory or an unreadable file does not end the search; the next folder is tried. The
        // first match in the order of the AddPackage calls wins.
        if (stat(bytes.c_str(), &info) == 0 && S_ISREG(info.st_mode) && access(bytes.c_str(), R_OK) == 0) {
            path = candidate;
            return true;
        }
    }
    return false;
}

CModelDataCache::CModelDataCache()
{
    std::lock_guard<std::mutex> guard(cachesLock);
    Caches().insert(this);
}

CModelDataCache::~CModelDataCache()
{
    std::lock_guard<std::mutex> guard(cachesLock);
    Caches().erase(this);
}

// Adds no folders, so with this body FindFile has nothing to search and getData gives null for a
// name that is not cached.
void CModelDataCache::AddModelPackages(CModelDataLocator&) {}

void CModelDataCache::DataLoad(const LObj::CUnicodeString& path, const TLoader& loader, LObj::CPtr<LObj::IObject>& object)
{
    // Cleared first, so a file that does not open gives null and not the caller's old object.
    object = nullptr;
    LObj::CBaseFile file;
    if (!file.Open(path, LObj::CBaseFile::OM_Read)) {
        return;
    }
    loader(file, object);
    file.Close();
}

void CModelDataCache::getData(const LObj::CUnicodeString& name, int mode, const TLoader& loader, LObj::CPtr<LObj::IObject>& object)
{
    // Both modes take an object that is already cached; only mode 1 stores a newly loaded one.
    if (mode != 0 && mode != 1) {
        LObj::GenerateInternalError("lmlmodeldatacache", 95);
        return;
    }
    std::unique_lock<std::mutex> guard(mutex);
    // A woken caller must look again: the wake may be for another name, or the load may have
    // cached nothing. In the latter case one waiter leaves the loop and becomes the next loader.
    for (;;) {
        const auto found = objects.find(name);
        if (found != objects.end()) {
            object = found->second;
            return;
        }
        if (loading.count(name) == 0) {
            break;
        }
        loaded.wait(guard);
    }
    // Marked under the same lock as the checks above, so two callers cannot both start loading one
    // name.
    loading.insert(name);
    guard.unlock();
    // Whatever happens below, the name stops loading and the waiters wake.
    struct CDone {
        CModelDataCache& cache;
        const LObj::CUnicodeString& name;
        ~CDone()
        {
            std::lock_guard<std::mutex> lock(cache.mutex);
            cache.loading.erase(name);
            cache.loaded.notify_all();
        }
    };
    LObj::CPtr<LObj::IObject> result;
    {
        // Must be declared before the lock taken further down in this block. Locals are destroyed
        // in reverse order, so that lock is released before this destructor locks the same mutex;
        // the other order would deadlock.
        CDone done { *this, name };
        CModelDataLocator locator;
        AddModelPackages(locator);
        LObj::CUnicodeString path;
        if (locator.FindFile(name, path)) {
            if (loadDelay.load() > 0) {
                std::this_thread::sleep_for(std::chrono::milliseconds(loadDelay.load()));
            }
            DataLoad(path, loader, result);
            std::lock_guard<std::mutex> lock(mutex);
            // Counts loader runs that returned and files that failed to open, but not names that
            // were not found or loaders that threw.
            ++loadCounts[name];
            if (result != nullptr && mode == 1) {
                objects[name] = result;
            }
        }
    }
    object = result;
}

namespace Test {

int GetLoadCount(const CModelDataCache& cache, const LObj::CUnicodeString& name)
{
    return CCacheAccess::LoadCount(cache, name);
}

int GetLoadCount(const LObj::CUnicodeString& name)
{
    std::lock_guard<std::mutex> guard(cachesLock);
    int count = 0;
    for (const CModelDataCache* cache : Caches()) {
        count += CCacheAccess::LoadCount(*cache, name);
    }
    return count;
}

void ClearAllCaches()
{
    std::lock_guard<std::mutex> guard(cachesLock);
    for (CModelDataCache* cache : Caches()) {
        CCacheAccess::Clear(*cache);
    }
}

void SetLoadDelayMilliseconds(int milliseconds)
{
    loadDelay.store(milliseconds);
}

} // namespace Test

} // namespace LML
