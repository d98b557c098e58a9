// A hash map from keys to values.
#pragma once
#include <unordered_map>
#include "errors.h"

namespace LObj {

// Wraps std::unordered_map and offers two ways to deal with a missing key: Lookup and Has report
// it, while Get treats it as an internal error. K needs std::hash and operator==, and iteration
// order is not exposed.
template <class K, class V> class CMap {
public:
    void Set(const K& key, const V& value) { items[key] = value; }
    // On a miss out keeps the value it had, so a caller can preload a default.
    bool Lookup(const K& key, V& out) const
    {
        const auto found = items.find(key);
        if (found == items.end()) {
            return false;
        }
        out = found->second;
        return true;
    }
    bool Has(const K& key) const { return items.count(key) != 0; }
    bool Delete(const K& key) { return items.erase(key) != 0; }
    int Size() const { return static_cast<int>(items.size()); }
    bool IsEmpty() const { return items.empty(); }
    void DeleteAll() { items.clear(); }
    // A missing key is an internal error.
    V& Get(const K& key)
    {
        const auto found = items.find(key);
        if (found == items.end()) {
            // FailInternal must not return: found is end() here and is dereferenced below.
            Detail::FailInternal("map", 1);
        }
        return found->second;
    }
    const V& Get(const K& key) const { return const_cast<CMap*>(this)->Get(key); }

private:
    std::unordered_map<K, V> items;
};

} // namespace LObj
