// Parameters of the adapted binarizer: both regions new and empty.
#pragma once
#include "iadaptedbinarizationparams.h"

namespace Image {

class CAdaptedBinarizationParams : public IAdaptedBinarizationParams {
public:
    CAdaptedBinarizationParams();
    IRegion* GetSampleRegion() const override { return sampleRegion.Ptr(); }
    void SetSampleRegion(IRegion* region) override;
    IRegion* GetTargetRegion() const override { return targetRegion.Ptr(); }
    void SetTargetRegion(IRegion* region) override;
    void Serialize(LObj::CArchive& archive) override;

private:
    LObj::CPtr<IRegion> sampleRegion;
    LObj::CPtr<IRegion> targetRegion;
};

} // namespace Image
