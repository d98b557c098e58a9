// The pool of the garbage-size calculator's areas.
#include "garbageconnectedarea.h"

namespace Image {

CSharedBlockPool GarbageAreaPool(sizeof(CConnectedArea));

} // namespace Image
