// Registered modules, resource modules and the framework version.
#include <atomic>
#include <mutex>
#include <set>
#include "loamobj/factory.h"
#include "loamobj/test_hooks.h"

namespace LObj {

namespace {

const int LoamObjectsVersion = 12014;

struct CModules {
    std::mutex lock;
    std::set<HINSTANCE> modules;
    std::set<HINSTANCE> resourceModules;
};

CModules& Modules()
{
    static CModules* modules = new CModules;
    return *modules;
}

std::atomic<int> versionOverride{0};
std::atomic<bool> versionOverridden{false};

} // namespace

// The callbacks are recorded by the real framework; nothing here ever calls them.
void RegisterModule(HINSTANCE instance, void (*)(), void (*)())
{
    CModules& modules = Modules();
    std::lock_guard<std::mutex> guard(modules.lock);
    modules.modules.insert(instance);
}

void UnregisterModule(HINSTANCE instance)
{
    CModules& modules = Modules();
    std::lock_guard<std::mutex> guard(modules.lock);
    modules.modules.erase(instance);
}

void AddNotUnloadingResourceModule(HINSTANCE instance)
{
    CModules& modules = Modules();
    std::lock_guard<std::mutex> guard(modules.lock);
    modules.resourceModules.insert(instance);
}

void RemoveResourceModule(HINSTANCE instance)
{
    CModules& modules = Modules();
    std::lock_guard<std::mutex> guard(modules.lock);
    modules.resourceModules.erase(instance);
}

int GetLoamObjectsVersion()
{
    return versionOverridden.load() ? versionOverride.load() : LoamObjectsVersion;
}

namespace Test {

bool IsModuleRegistered(HINSTANCE instance)
{
    CModules& modules = Modules();
    std::lock_guard<std::mutex> guard(modules.lock);
    return modules.modules.count(instance) != 0;
}

bool IsResourceModuleRegistered(HINSTANCE instance)
{
    CModules& modules = Modules();
    std::lock_guard<std::mutex> guard(modules.lock);
    return modules.resourceModules.count(instance) != 0;
}

void OverrideLoamObjectsVersion(int version)
{
    versionOverride.store(version);
    versionOverridden.store(true);
}

void ResetLoamObjectsVersion()
{
    versionOverridden.store(false);
}

} // namespace Test

} // namespace LObj
