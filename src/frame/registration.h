// The create function and type identity that a registered class gives the registry.
// A class file ends with TESSEL_REGISTERED_CLASS(CClassName); the registry table names it by row.
#pragma once
#include <typeinfo>
#include <loamobj/object.h>

namespace Tessel {

// Allocates with the framework allocator (IObject's operator new); a failing constructor frees it again.
template <class C> LObj::CPtr<LObj::IObject> CreateInstance()
{
    return LObj::CPtr<LObj::IObject>(static_cast<LObj::IObject*>(new C()));
}

} // namespace Tessel

#define TESSEL_REGISTERED_CLASS(cls)                                                                     \
    namespace Tessel {                                                                                   \
    namespace Registry {                                                                                 \
    LObj::CPtr<LObj::IObject> Create_##cls() { return Tessel::CreateInstance<Image::cls>(); }            \
    const std::type_info& Type_##cls() { return typeid(Image::cls); }                                    \
    }                                                                                                    \
    }
