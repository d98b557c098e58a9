// The module loader: companions from the load profile first, then dlopen and the entry protocol.
#include <dlfcn.h>
#include <stdlib.h>
#include <mutex>
#include <string>
#include <vector>
#include "loadprofile.h"
#include "loamobj/factory.h"
#include "loamobj/test_hooks.h"
#include "recordmode.h"

namespace LObj {

namespace {

// Loads and unloads shared libraries under a count of its own, keeping one row for each library in
// a process-wide list. A load resolves the real path, reuses a row if there is one, and otherwise
// loads the companions named in the profile, opens the library and calls its entry; an unload at
// count zero runs these steps backwards. The public functions take the recursive lock and open an
// operation, and the functions with Locked in their names rely on that lock being held. Reports
// made meanwhile gather in the operation and are published when the outermost one ends.
typedef int (*TModuleEntry)(void* instance, int reason);

struct CLoadedModule {
    std::string path; // real path
    void* handle = nullptr;
    HINSTANCE base = nullptr;
    TModuleEntry entry = nullptr; // null for a library the process had loaded by itself
    int count = 0;
    // Each handle here stands for one count on that companion, given back when this module's own
    // count reaches zero.
    std::vector<HINSTANCE> companions; // in load order
};

struct CLoader {
    // Recursive, because an entry or a static constructor may load another module on the same
    // thread while the outer load still holds the lock.
    std::recursive_mutex lock;
    std::vector<CLoadedModule> modules;
    int operationDepth = 0;
    std::vector<Test::CReport> operationReports; // of the outermost load or unload in progress
    // Guards lastReports alone, so reading the last reports does not wait for a load in progress.
    std::mutex lastLock;
    std::vector<Test::CReport> lastReports;
};

CLoader& Loader()
{
    // Allocated once and not deleted, so modules can still be unloaded while the process exits.
    static CLoader* loader = new CLoader;
    return *loader;
}

// One public load or unload; companions loaded or unloaded on the way belong to it.
class COperation {
public:
    explicit COperation(CLoader& loader) : loader(loader)
    {
        // Depth 0 means a new outermost operation, which starts with an empty list; a nested one
        // adds to the list already there.
        if (loader.operationDepth++ == 0) {
            loader.operationReports.clear();
        }
    }
    ~COperation()
    {
        if (--loader.operationDepth == 0) {
            std::lock_guard<std::mutex> guard(loader.lastLock);
            loader.lastReports = loader.operationReports;
        }
    }
    COperation(const COperation&) = delete;
    COperation& operator=(const COperation&) = delete;

private:
    CLoader& loader;
};

// Reports made while a module's statics and entry run are recorded, so a failure fails the load.
// The thread's earlier list is put back afterwards, in case a load runs inside another module's load.
class CRecordMode {
public:
    explicit CRecordMode(CLoader& loader) : loader(loader), outer(Detail::TakeThreadReports())
    {
        Detail::EnterLoaderRecordMode();
    }
    ~CRecordMode()
    {
        // The new reports must be taken before the outer list is restored, or the two would mix.
        const std::vector<Test::CReport> reports = Detail::TakeThreadReports();
        loader.operationReports.insert(loader.operationReports.end(), reports.begin(), reports.end());
        Detail::RestoreThreadReports(std::move(outer));
        Detail::LeaveLoaderRecordMode();
    }
    CRecordMode(const CRecordMode&) = delete;
    CRecordMode& operator=(const CRecordMode&) = delete;

private:
    CLoader& loader;
    std::vector<Test::CReport> outer;
};

// Resolves links and relative parts, so one file has one key however it is spelled. An empty
// result means the file could not be resolved.
std::string RealPath(const std::string& path)
{
    char* resolved = realpath(path.c_str(), nullptr);
    if (resolved == nullptr) {
        return std::string();
    }
    std::string result(resolved);
    free(resolved);
    return result;
}

// The pointer leads into the vector and is good only until a row is added or erased, so it must
// not be kept across a nested load or unload.
CLoadedModule* FindByPath(CLoader& loader, const std::string& path)
{
    for (CLoadedModule& module : loader.modules) {
        if (module.path == path) {
            return &module;
        }
    }
    return nullptr;
}

CLoadedModule* FindByBase(CLoader& loader, HINSTANCE base)
{
    for (CLoadedModule& module : loader.modules) {
        if (module.base == base) {
            return &module;
        }
    }
    return nullptr;
}

// Finds the load address from the address of the marker symbol. Null means the library has no
// marker, or its address could not be mapped to a loaded object.
HINSTANCE BaseOf(void* handle)
{
    void* marker = dlsym(handle, "__LoamObjUsed");
    Dl_info info;
    if (marker == nullptr || dladdr(marker, &info) == 0) {
        return nullptr;
    }
    return info.dli_fbase;
}

// An exception from the entry counts as a refusal, so it cannot pass through the loader and leave
// its list and the library out of step.
bool CallEntry(TModuleEntry entry, HINSTANCE base, int reason)
{
    try {
        return entry(base, reason) != FALSE;
    } catch (...) {
        return false;
    }
}

void UnloadLocked(CLoader& loader, HINSTANCE base);

void UnloadCompanions(CLoader& loader, const std::vector<HINSTANCE>& companions)
{
    // Reverse load order, so a companion goes before those that were loaded ahead of it.
    for (auto companion = companions.rbegin(); companion != companions.rend(); ++companion) {
        UnloadLocked(loader, *companion);
    }
}

HINSTANCE LoadLocked(CLoader& loader, const std::string& requestedPath)
{
    const std::string path = RealPath(requestedPath);
    if (path.empty()) {
        return nullptr;
    }
    if (CLoadedModule* loaded = FindByPath(loader, path)) {
        // Only this module's count rises. Its companions were counted at the first load and are
        // released once, at the last unload.
        ++loaded->count;
        return loaded->base;
    }
    // Already in the process (a program linked against it): only counted, its entry is not ours to call.
    if (void* present = dlopen(path.c_str(), RTLD_NOW | RTLD_NOLOAD)) {
        const HINSTANCE base = BaseOf(present);
        CLoadedModule* loaded = FindByBase(loader, base);
        if (base == nullptr || loaded != nullptr) {
            // Without a marker it is no module; with a known base it is one of ours under another name.
            dlclose(present);
            if (loaded != nullptr) {
                ++loaded->count;
            }
            return base;
        }
        CLoadedModule module;
        module.path = path;
        module.handle = present;
        module.base = base;
        module.count = 1;
        loader.modules.push_back(module);
        return base;
    }

    std::string profile;
    std::vector<std::string> companionNames;
    // An empty profile means no companions. A profile that cannot be read or parsed fails the load
    // before any code of the library has run.
    if (!Detail::ReadLoadProfileSection(path, profile)
        || (!profile.empty() && !Detail::ParseLoadProfile(profile, companionNames))) {
        return nullptr;
    }
    // Companions are looked up beside the module: "/opt/app/libA.so" gives "/opt/app/", with the
    // slash kept for the file name to follow.
    const std::string folder = path.substr(0, path.rfind('/') + 1);
    std::vector<HINSTANCE> companions;
    for (const std::string& name : companionNames) {
        std::string fileName;
        Detail::CompanionFileName(name, fileName);
        // The recursion brings in the companion's own companions first. It may also grow the
        // module list, which is why no row pointer is held here.
        const HINSTANCE companion = LoadLocked(loader, folder + fileName);
        if (companion == nullptr) {
            // Gives back just the companions this load has counted so far.
            UnloadCompanions(loader, companions);
            return nullptr;
        }
        companions.push_back(companion);
    }

    HINSTANCE base = nullptr;
    void* handle = nullptr;
    TModuleEntry entry = nullptr;
    {
        // Static constructors run inside dlopen, so recording has to start before it. The scope
        // closes before companions are unloaded, and each of those then records in a scope of its
        // own.
        CRecordMode recordMode(loader);
        handle = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
        if (handle != nullptr) {
            base = BaseOf(handle);
            entry = reinterpret_cast<TModuleEntry>(dlsym(handle, "LoamModuleEntry"));
            if (base == nullptr || entry == nullptr) {
                dlclose(handle);
                handle = nullptr;
            } else if (!CallEntry(entry, base, DLL_PROCESS_ATTACH)) {
                // A failed attach is answered by the whole unload at once.
                CallEntry(entry, base, DLL_PROCESS_DETACH);
                dlclose(handle);
                handle = nullptr;
            }
        }
    }
    if (handle == nullptr) {
        UnloadCompanions(loader, companions);
        return nullptr;
    }
    CLoadedModule module;
    module.path = path;
    module.handle = handle;
    module.base = base;
    module.entry = entry;
    module.count = 1;
    module.companions = companions;
    loader.modules.push_back(module);
    return base;
}

void UnloadLocked(CLoader& loader, HINSTANCE base)
{
    CLoadedModule* found = FindByBase(loader, base);
    // An unknown base is ignored. The test also does the decrement: a count of 2 becomes 1 and
    // returns, a count of 1 becomes 0 and goes on to unload.
    if (found == nullptr || --found->count > 0) {
        return;
    }
    // Copied because the row is erased next, and because the detach call and the companions'
    // unloading may change the list again.
    const CLoadedModule module = *found;
    loader.modules.erase(loader.modules.begin() + (found - loader.modules.data()));
    // Without an entry the library was already in the process, so only the reference taken at load
    // is given back and no detach is sent.
    if (module.entry != nullptr) {
        CRecordMode recordMode(loader);
        CallEntry(module.entry, module.base, DLL_PROCESS_DETACH);
        // Closed while still recording, so reports from static destructors are caught too.
        dlclose(module.handle);
    } else {
        dlclose(module.handle);
    }
    // Companions go last, since the module may still use them while it detaches.
    UnloadCompanions(loader, module.companions);
}

} // namespace

HINSTANCE LoadModule(const CUnicodeString& path)
{
    CLoader& loader = Loader();
    std::lock_guard<std::recursive_mutex> guard(loader.lock);
    // Declared after the guard and so destroyed before it: the depth and the reports change only
    // under the lock.
    COperation operation(loader);
    return LoadLocked(loader, path.ToUtf8());
}

void UnloadModule(HINSTANCE instance)
{
    if (instance == nullptr) {
        return;
    }
    CLoader& loader = Loader();
    std::lock_guard<std::recursive_mutex> guard(loader.lock);
    COperation operation(loader);
    UnloadLocked(loader, instance);
}

namespace Test {

std::vector<CReport> GetLastLoadReports()
{
    CLoader& loader = Loader();
    std::lock_guard<std::mutex> guard(loader.lastLock);
    return loader.lastReports;
}

bool IsLoaded(const CUnicodeString& path)
{
    CLoader& loader = Loader();
    std::lock_guard<std::recursive_mutex> guard(loader.lock);
    const std::string real = RealPath(path.ToUtf8());
    // The file must still resolve on disk. A library in the process that was not loaded through
    // LoadModule has no row and gives false.
    return !real.empty() && FindByPath(loader, real) != nullptr;
}

} // namespace Test

} // namespace LObj
