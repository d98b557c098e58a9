// The stroke contraction, registered as "Image.RLEStrokesContractionTransformer": every black run shrunk by the
// distance on both sides, short ones dropped, or narrowed keeping every stroke; gray and RGB come back as they are.
#pragma once
#include "common/keepgeometry.h"

namespace Image {

class CRLEStrokesContractionTransformer : public CKeepGeometry<> {
public:
    void Transform(LObj::CPtr<IImage>& result, const IImage* image, const LObj::IObject* params,
        ICompoundCoordinatesConverter* converters) override;
};

} // namespace Image
