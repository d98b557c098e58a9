// The pool of the garbage-removal fetcher's areas.
#include "removegarbageconnectedarea.h"

namespace Image {

CSharedBlockPool RemoveGarbageAreaPool(sizeof(CConnectedArea));

} // namespace Image
