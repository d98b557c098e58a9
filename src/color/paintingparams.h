// Parameters of painting: the paint regions, none after creation.
#pragma once
#include "ipaintingparams.h"

namespace Image {

class CPaintingParams : public IPaintingParams {
public:
    LObj::CPtr<IPaintRegions> GetPaintRegions() const override { return paintRegions; }
    void SetPaintRegions(IPaintRegions* value) override { paintRegions = value; }
    void Serialize(LObj::CArchive& archive) override;

private:
    LObj::CPtr<IPaintRegions> paintRegions;
};

} // namespace Image
