// Parameters of the isolated-point filter: the region to clean, null for the whole image.
#pragma once
#include "iisolatedpointsremovalparams.h"
#include "common/regionparams.h"

namespace Image {

class CIsolatedPointsRemovalParams : public CRegionParams<IIsolatedPointsRemovalParams> {
};

} // namespace Image
