// Parameters of the averaging: a region (null = the whole image) and the window side, 3 when new.
#pragma once
#include "iaveragingparams.h"

namespace Image {

class CAveragingParams : public IAveragingParams {
public:
    LObj::CPtr<IRegion> GetRegion() const override { return region; }
    void SetRegion(const IRegion* value) override { region = const_cast<IRegion*>(value); }
    int GetWindowSize() const override { return windowSize; }
    void SetWindowSize(int size) override;
    // Version 0: the region, the window side; loaded unchecked.
    void Serialize(LObj::CArchive& archive) override;

private:
    LObj::CPtr<IRegion> region;
    int32_t windowSize = 3;
};

} // namespace Image
