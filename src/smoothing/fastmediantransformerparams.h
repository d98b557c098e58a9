// Parameters of the fast median: the radius, 0 (not valid) when new.
#pragma once
#include "ifastmediantransformerparams.h"

namespace Image {

class CFastMedianTransformerParams : public IFastMedianTransformerParams {
public:
    int GetRadius() const override { return radius; }
    void SetRadius(int value) override;
    // Version 0: the radius; loaded unchecked.
    void Serialize(LObj::CArchive& archive) override;

private:
    int32_t radius = 0;
};

} // namespace Image
