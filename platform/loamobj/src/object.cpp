// The out-of-line members of the object bases: the default storage and the light base's destructor.
#include "loamobj/object.h"

namespace LObj {

void IObject::Serialize(CArchive&)
{
    GenerateInternalError("object", 23);
}

CFastObject::~CFastObject() = default;

} // namespace LObj
