// The areas of the garbage-removal fetcher, taken from its process-wide pool.
#pragma once
#include "toolset/pooledconnectedarea.h"

namespace Image {

// Created by the first live fetcher, destroyed with the last.
extern CSharedBlockPool RemoveGarbageAreaPool;

class CRemoveGarbageConnectedArea : public CPooledConnectedArea<RemoveGarbageAreaPool> {
};

} // namespace Image
