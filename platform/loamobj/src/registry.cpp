// The object factory: create functions keyed by registered name and by type identity.
#include <mutex>
#include <shared_mutex>
#include <typeindex>
#include <unordered_map>
#include <vector>
#include "loamobj/errors.h"
#include "loamobj/factory.h"
#include "loamobj/test_hooks.h"

namespace LObj {

namespace {

// Maps registered names and C++ types to create functions for the whole process. Registration adds
// to the row list and both maps together and withdrawal removes from all three, so they agree
// whenever the lock is free. Creation looks up by name, while finding an object's name goes by its
// type. Lookups share the lock; changes take it exclusively.
struct CRow {
    CUnicodeString name;
    std::type_index type;
    TCreateFunction create;
};

class CRegistry {
public:
    // Rows in registration order; a few hundred at most, so withdrawal may search.
    std::vector<CRow> rows;
    std::unordered_map<CUnicodeString, TCreateFunction> byName;
    // Holds the name, not the function: it serves the type-to-name lookup and leads withdrawal to
    // the row in byName.
    std::unordered_map<std::type_index, CUnicodeString> byType;
    mutable std::shared_mutex lock;
};

// Never destroyed: modules withdraw their rows while the process exits.
CRegistry& Registry()
{
    static CRegistry* registry = new CRegistry;
    return *registry;
}

} // namespace

void RegisterCreateObjectFunction(TCreateFunction create, const std::type_info& type, const CUnicodeString& name)
{
    CRegistry& registry = Registry();
    // Carries the error code out of the locked block; zero means the row was added.
    int failure = 0;
    {
        std::unique_lock<std::shared_mutex> guard(registry.lock);
        if (create == nullptr || name.IsEmpty()) {
            failure = 60;
        } else if (registry.byName.count(name) != 0) {
            // A type refused for its name stays out of byType, so withdrawing it later does
            // nothing and the first owner of the name keeps its row.
            failure = 61;
        } else if (registry.byType.count(std::type_index(type)) != 0) {
            failure = 62;
        } else {
            registry.rows.push_back(CRow{name, std::type_index(type), create});
            registry.byName.emplace(name, create);
            registry.byType.emplace(std::type_index(type), name);
        }
    }
    // Reported outside the lock: in record mode the report returns and the load goes on.
    if (failure != 0) {
        GenerateInternalError("loamobj", failure);
    }
}

void UnregisterCreateObjectFunction(const std::type_info& type)
{
    CRegistry& registry = Registry();
    std::unique_lock<std::shared_mutex> guard(registry.lock);
    const auto found = registry.byType.find(std::type_index(type));
    // An unknown type is ignored, so withdrawing twice does no harm.
    if (found == registry.byType.end()) {
        return;
    }
    // byName must be erased first, because the key is read from the byType entry that the next
    // line destroys.
    registry.byName.erase(found->second);
    registry.byType.erase(found);
    for (auto row = registry.rows.begin(); row != registry.rows.end(); ++row) {
        if (row->type == std::type_index(type)) {
            registry.rows.erase(row);
            // Types are unique among the rows, so the first match is the only one, and the erase
            // has invalidated the iterator.
            break;
        }
    }
}

CPtr<IObject> DoCreateObject(const CUnicodeString& name)
{
    // Copied out under the lock and called after it. It stays null for an unknown name, which
    // gives an empty pointer.
    TCreateFunction create = nullptr;
    {
        const CRegistry& registry = Registry();
        std::shared_lock<std::shared_mutex> guard(registry.lock);
        const auto found = registry.byName.find(name);
        if (found != registry.byName.end()) {
            create = found->second;
        }
    }
    // Called without the lock: a create function may itself create objects by name.
    return create != nullptr ? create() : CPtr<IObject>();
}

bool GetRegisteredName(const std::type_info& type, CUnicodeString& name)
{
    const CRegistry& registry = Registry();
    std::shared_lock<std::shared_mutex> guard(registry.lock);
    const auto found = registry.byType.find(std::type_index(type));
    // On a miss the caller's name is left as it was.
    if (found == registry.byType.end()) {
        return false;
    }
    name = found->second;
    return true;
}

bool GetRegisteredName(const IObject* object, CUnicodeString& name)
{
    // For a polymorphic object typeid gives the dynamic type, so an object held by its base finds
    // the name of its own class. A null object gives false.
    return object != nullptr && GetRegisteredName(typeid(*object), name);
}

namespace Test {

bool IsRegistered(const CUnicodeString& name)
{
    const CRegistry& registry = Registry();
    std::shared_lock<std::shared_mutex> guard(registry.lock);
    return registry.byName.count(name) != 0;
}

// Returns a copy in registration order, which the unordered maps could not supply.
std::vector<CUnicodeString> GetRegisteredNames()
{
    const CRegistry& registry = Registry();
    std::shared_lock<std::shared_mutex> guard(registry.lock);
    std::vector<CUnicodeString> names;
    names.reserve(registry.rows.size());
    for (const CRow& row : registry.rows) {
        names.push_back(row.name);
    }
    return names;
}

} // namespace Test

} // namespace LObj
