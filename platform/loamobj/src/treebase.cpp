// The tree list's destructor, out of line so that its vtable and type record live in the framework alone.
#include "loamobj/tree.h"

namespace LObj {

CTreeBase::~CTreeBase()
{
    DeleteAll();
    Unlink();
}

} // namespace LObj
