// Parameters of colour filtration: no region, colour index 4 (none chosen), mode 2.
#pragma once
#include "icolorfiltrationparams.h"

namespace Image {

// A plain holder of the region, index and mode that the transformer reads through its interface.
// The region starts null and is held by a smart pointer; the region and mode setters store their
// argument unchecked.
class CColorFiltrationParams : public IColorFiltrationParams {
public:
    LObj::CPtr<IRegion> GetRegion() const override { return region; }
    void SetRegion(IRegion* value) override { region = value; }
    int GetColorIndex() const override { return colorIndex; }
    void SetColorIndex(int index) override;
    int GetMode() const override { return mode; }
    void SetMode(int value) override { mode = value; }
    void Serialize(LObj::CArchive& archive) override;

private:
    LObj::CPtr<IRegion> region;
    int32_t colorIndex = 4;
    int32_t mode = 2;
};

} // namespace Image
