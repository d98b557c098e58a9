// Parameters of the isolated-point filter: a region, none meaning the whole image.
#pragma once
#include "iisolatedpointsremovalparams.h"

namespace Image {

class CIsolatedPointsRemovalParams : public IIsolatedPointsRemovalParams {
public:
    LObj::CPtr<IRegion> GetRegion() const override { return region; }
    void SetRegion(const IRegion* value) override { region = const_cast<IRegion*>(value); }
    void Serialize(LObj::CArchive& archive) override;

private:
    LObj::CPtr<IRegion> region;
};

} // namespace Image
