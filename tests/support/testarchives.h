// Archive round trips in memory: an object stored as the framework stores objects, and loaded back.
#pragma once
#include <cstdint>
#include <vector>
#include <loamobj/loamobj.h>

namespace TestSupport {

// The bytes of archive.WriteObject(object) (tag, registered name, Serialize).
std::vector<uint8_t> StoreObject(const LObj::IObject* object);
// archive.ReadObject() over the bytes, from a memory file named name.
LObj::CPtr<LObj::IObject> LoadObject(const std::vector<uint8_t>& bytes, const wchar_t* name = L"memory");
// Store, then load into a new object of the same registered name.
template <class T> LObj::CPtr<T> RoundTrip(const T* object)
{
    LObj::CPtr<LObj::IObject> loaded = LoadObject(StoreObject(object));
    return LObj::CPtr<T>(dynamic_cast<T*>(loaded.Ptr()));
}
// The bytes of object->Serialize alone, and a Serialize of the bytes into target.
std::vector<uint8_t> SerializeBytes(LObj::IObject* object);
void DeserializeBytes(LObj::IObject* target, const std::vector<uint8_t>& bytes, const wchar_t* name = L"memory");

} // namespace TestSupport
