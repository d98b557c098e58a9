// The areas of the garbage-size calculator, taken from its process-wide pool.
#pragma once
#include "toolset/pooledconnectedarea.h"

namespace Image {

// Created by the first live calculator, destroyed with the last.
extern CSharedBlockPool GarbageAreaPool;

class CGarbageConnectedArea : public CPooledConnectedArea<GarbageAreaPool> {
};

} // namespace Image
