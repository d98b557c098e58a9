// Registered modules, resource modules and the framework version.
#include <atomic>
#include <mutex>
#include <set>
#include "loamobj/factory.h"
#include "loamobj/test_hooks.h"

namespace LObj {

namespace {

// Keeps two process-wide sets of module handles, one for registered modules and one for resource
// modules, and answers the framework version. The public functions pick a set by member pointer
// and go through Change or Has, which take the one lock that guards both. The version is this
// constant unless a test override is switched on.
const int LoamObjectsVersion = 12014;

struct CModules {
    std::mutex lock;
    std::set<HINSTANCE> modules;
    std::set<HINSTANCE> resourceModules;
};

CModules& Modules()
{
    // Not deleted, so a module can still withdraw its handle while the process exits.
    static CModules* modules = new CModules;
    return *modules;
}

std::atomic<int> versionOverride{0};
std::atomic<bool> versionOverridden{false};

// The sets do not count: registering a handle twice and withdrawing it once leaves it absent, and
// withdrawing an absent one does nothing.
void Change(std::set<HINSTANCE> CModules::*which, HINSTANCE instance, bool add)
{
    CModules& modules = Modules();
    std::lock_guard<std::mutex> guard(modules.lock);
    if (add) {
        (modules.*which).insert(instance);
    } else {
        (modules.*which).erase(instance);
    }
}

bool Has(std::set<HINSTANCE> CModules::*which, HINSTANCE instance)
{
    CModules& modules = Modules();
    std::lock_guard<std::mutex> guard(modules.lock);
    return (modules.*which).count(instance) != 0;
}

} // namespace

// The callbacks are recorded by the real framework; nothing here ever calls them.
void RegisterModule(HINSTANCE instance, void (*)(), void (*)())
{
    Change(&CModules::modules, instance, true);
}

void UnregisterModule(HINSTANCE instance)
{
    Change(&CModules::modules, instance, false);
}

void AddNotUnloadingResourceModule(HINSTANCE instance)
{
    Change(&CModules::resourceModules, instance, true);
}

void RemoveResourceModule(HINSTANCE instance)
{
    Change(&CModules::resourceModules, instance, false);
}

int GetLoamObjectsVersion()
{
    return versionOverridden.load() ? versionOverride.load() : LoamObjectsVersion;
}

namespace Test {

bool IsModuleRegistered(HINSTANCE instance)
{
    return Has(&CModules::modules, instance);
}

bool IsResourceModuleRegistered(HINSTANCE instance)
{
    return Has(&CModules::resourceModules, instance);
}

void OverrideLoamObjectsVersion(int version)
{
    // The value is stored before the flag, so a reader that sees the flag set also sees the value.
    versionOverride.store(version);
    versionOverridden.store(true);
}

void ResetLoamObjectsVersion()
{
    versionOverridden.store(false);
}

} // namespace Test

} // namespace LObj
