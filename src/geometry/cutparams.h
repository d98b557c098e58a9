// Parameters of cutting: a region (null = the whole image) and the fill colour outside it, black by default.
#pragma once
#include "icutparams.h"

namespace Image {

class CCutParams : public ICutParams {
public:
    LObj::CPtr<IRegion> GetRegion() const override { return region; }
    void SetRegion(const IRegion* value) override { region = const_cast<IRegion*>(value); }
    CColor GetFillColor() const override { return fillColor; }
    void SetFillColor(const CColor& colour) override { fillColor = colour; }
    void Serialize(LObj::CArchive& archive) override;

private:
    LObj::CPtr<IRegion> region;
    CColor fillColor = CColor::Black();
};

} // namespace Image
