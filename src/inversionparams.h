// Parameters of the inversion: the region to invert, null for the whole image.
#pragma once
#include "iinversionparams.h"

namespace Image {

class CInversionParams : public IInversionParams {
public:
    LObj::CPtr<IRegion> GetRegion() const override { return region; }
    void SetRegion(const IRegion* value) override { region = const_cast<IRegion*>(value); }
    void Serialize(LObj::CArchive& archive) override;

private:
    LObj::CPtr<IRegion> region;
};

} // namespace Image
