// Call counts, forced statuses and allocation accounting shared by every primitive of the stand-in.
#pragma once
#include <ipp/ipp.h>

namespace IppStub {

enum TFunction {
    F_Init,
    F_ColorToGray,
    F_SobelNegVertGetBufferSize,
    F_SobelHorizGetBufferSize,
    F_CannyGetSize,
    F_Malloc8u,
    F_Malloc16s,
    F_Free,
    F_SobelNegVert,
    F_SobelHoriz,
    F_Canny,
    F_Count
};

// Counts the call and returns the status forced on it, or 0.
IppStatus Enter(TFunction function);
// Counts the call only: for functions without a status.
void Count(TFunction function);

// True when the allocation must fail (a pending forced allocation failure is used up).
bool TakeAllocationFailure();

// Whether the vector primitives take their AVX2 road (stubroad.cpp); ResetRoad ends a forced road.
bool UseAvx2();
void ResetRoad();
void CountAllocation(int delta);

} // namespace IppStub
