// The registry's rows, as the build read them from the module's table.
#include "registryrows.h"

namespace Host {

const std::vector<CRegistryRow>& RegistryRows()
{
    static const std::vector<CRegistryRow> rows = {
#include "registryrows.inc"
    };
    return rows;
}

const CRegistryRow* FindRegistryRow(const LObj::CUnicodeString& name)
{
    for (const CRegistryRow& row : RegistryRows()) {
        if (name == LObj::CUnicodeString(row.Name)) {
            return &row;
        }
    }
    return nullptr;
}

} // namespace Host
