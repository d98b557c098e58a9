// Parameters of the inversion: the region to invert, null for the whole image.
#pragma once
#include "iinversionparams.h"
#include "common/regionparams.h"

namespace Image {

class CInversionParams : public CRegionParams<IInversionParams> {
};

} // namespace Image
