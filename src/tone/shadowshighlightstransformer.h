// The shadows/highlights transformer, registered as "Image.ShadowsHighlightsTransformer": dark areas brightened
// and bright ones darkened by two Gaussian-smoothed masks of the gray form; RGB through its gray form, the change
// carried into the channels. Results are marked "wasShadowsHighlightsApplied"; marked images, bitonal ones, two
// zero amounts and the setting switched off give the source back. The whole image is read when it runs.
#pragma once
#include "common/keepgeometry.h"

namespace Image {

class CShadowsHighlightsTransformer : public CKeepGeometry<> {
public:
    void Transform(LObj::CPtr<IImage>& result, const IImage* image, const LObj::IObject* params,
        ICompoundCoordinatesConverter* converters) override;
};

} // namespace Image
