// Levels adjustment: gray and RGB images remapped through the levels table as lazy images;
// bitonal images come back as themselves.
#pragma once
#include "ilevelsadjustmentparams.h"
#include "common/keepgeometry.h"

namespace Image {

class CLevelsAdjustmentTransformer : public CKeepGeometry<> {
public:
    void Transform(LObj::CPtr<IImage>& result, const IImage* image, const LObj::IObject* params,
        ICompoundCoordinatesConverter* converters) override;
};

// Runs "Image.LevelsAdjustmentTransformer" by name, without converters; a null parameter object stays null.
void ApplyLevelsAdjustment(LObj::CPtr<IImage>& result, const IImage* image, const ILevelsAdjustmentParams* params);

} // namespace Image
