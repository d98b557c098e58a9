// The default storage of objects that are not kept in archives.
#include "loamobj/object.h"

namespace LObj {

void IObject::Serialize(CArchive&)
{
    GenerateInternalError("object", 23);
}

} // namespace LObj
