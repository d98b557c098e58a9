// Loads the module from the host's own folder through the framework's loader, as any host does,
// and tells which registered names the module brought.
#pragma once
#include <string>
#include <vector>
#include <loamobj/loamobj.h>
#include "hosterror.h"
#include "names.h"

namespace Host {

class CModuleHost {
public:
    CModuleHost();
    ~CModuleHost();
    CModuleHost(const CModuleHost&) = delete;
    CModuleHost& operator=(const CModuleHost&) = delete;

    // The module's registered names, in registration order.
    const std::vector<LObj::CUnicodeString>& ModuleNames() const { return moduleNames; }

private:
    HINSTANCE imageCore = nullptr;
    void* machineLearning = nullptr; // a plain library, not a framework module
    HINSTANCE module = nullptr;
    std::vector<LObj::CUnicodeString> moduleNames;
};

// Creates an object by registered name under interface T; what names T in the message when the
// object is of another interface.
template <class T> LObj::CPtr<T> CreateNamedObject(const LObj::CUnicodeString& name, const char* what)
{
    const LObj::CPtr<LObj::IObject> object = LObj::DoCreateObject(name);
    if (object.IsNull()) {
        throw CHostError(UnknownNameText(name.ToUtf8()));
    }
    T* typed = dynamic_cast<T*>(object.Ptr());
    if (typed == nullptr) {
        throw CHostError("\"" + name.ToUtf8() + "\" is not " + what);
    }
    return LObj::CPtr<T>(typed);
}

} // namespace Host
