// The module's registry as the host knows it: every row of src/frame/registry.cpp in registry order, whether
// its class is built or still pending, and the sentence a transformer's row gives on what it makes.
#pragma once
#include <vector>
#include <loamobj/loamobj.h>

namespace Host {

struct CRegistryRow {
    const wchar_t* Name;
    bool Built;
    const char* Sentence; // null where the row gives none
};

const std::vector<CRegistryRow>& RegistryRows();
// The row of the name, or null for a name the module does not have.
const CRegistryRow* FindRegistryRow(const LObj::CUnicodeString& name);

} // namespace Host
