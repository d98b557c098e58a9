// The stroke filter, registered as "Image.RLEStrokesFilter": black runs of at most the length removed (mode 0),
// or white gaps of at most it filled (any other mode), line by line; gray and RGB come back as they are.
#pragma once
#include "common/keepgeometry.h"

namespace Image {

class CRLEStrokesFilter : public CKeepGeometry<> {
public:
    void Transform(LObj::CPtr<IImage>& result, const IImage* image, const LObj::IObject* params,
        ICompoundCoordinatesConverter* converters) override;
};

} // namespace Image
