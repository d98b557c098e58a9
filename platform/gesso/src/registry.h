// Create functions of the image core's registered classes. A class's file defines its pair with
// GESSO_CREATE_FUNCTION(Id, Class); the one table in gessomodule.cpp names it by Id.
#pragma once
#include <typeinfo>
#include <loamobj/object.h>

#define GESSO_CREATE_FUNCTION(Id, Class)                                                                       \
    namespace Gesso {                                                                                          \
    namespace Registry {                                                                                       \
    LObj::CPtr<LObj::IObject> Create##Id() { return LObj::CPtr<LObj::IObject>(static_cast<LObj::IObject*>(new Class)); } \
    const std::type_info& TypeOf##Id() { return typeid(Class); }                                             \
    }                                                                                                          \
    }
