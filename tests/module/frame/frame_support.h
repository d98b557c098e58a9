// What the loader and host tests share: the module loaded through the framework's loader for the length of a
// scope, and the 126 registered names in registry order. (Paths to the module and the host: testmodule.h.)
#pragma once
#include <string>
#include <vector>
#include <loamobj/loamobj.h>
#include "support/testmodule.h"

namespace FrameTest {

// The names the module registers, complete and in registration order, whether their classes exist yet or not.
const std::vector<std::wstring>& RegistryNames();
// The ten rows that are neither transformers, parameter classes nor parameter creators.
bool IsFurtherObject(const std::wstring& name);
enum TKind { K_Transformer, K_Params, K_ParamsCreator, K_Object };
TKind KindOf(const std::wstring& name);

// The registry's names registered now, in registration order.
std::vector<LObj::CUnicodeString> RegisteredRegistryNames();

// Loads the module for the scope; Names() are the registry's names registered then. HeldElsewhere() tells
// that another test of the program had it loaded already, so that unloading here does not unload it.
class CLoadedModule {
public:
    CLoadedModule();
    ~CLoadedModule();
    CLoadedModule(const CLoadedModule&) = delete;
    CLoadedModule& operator=(const CLoadedModule&) = delete;
    HINSTANCE Handle() const { return handle; }
    const std::vector<LObj::CUnicodeString>& Names() const { return names; }
    bool HeldElsewhere() const { return heldElsewhere; }

private:
    bool heldElsewhere = false;
    HINSTANCE handle = nullptr;
    std::vector<LObj::CUnicodeString> names;
};

} // namespace FrameTest
