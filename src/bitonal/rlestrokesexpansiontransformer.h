// The stroke expansion, registered as "Image.RLEStrokesExpansionTransformer": every black run grown by the distance
// on both sides, merged where they meet, or widened keeping strokes apart; gray and RGB come back as they are.
#pragma once
#include "common/keepgeometry.h"

namespace Image {

class CRLEStrokesExpansionTransformer : public CKeepGeometry<> {
public:
    void Transform(LObj::CPtr<IImage>& result, const IImage* image, const LObj::IObject* params,
        ICompoundCoordinatesConverter* converters) override;
};

} // namespace Image
