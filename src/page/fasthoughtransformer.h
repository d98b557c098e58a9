// The fast dyadic Hough transform, registered as "Image.FastHoughTransformerTransformer": a gray image of height h
// (a power of two) and width at least h/2 becomes a gray image of 2h - 1 rows, one per horizontal drift of a line
// between the top and the bottom row, holding the mean ink along each line (columns wrap). No parameters.
#pragma once
#include "common/scalegeometry.h"

namespace Image {

class CFastHoughTransformer : public CScaleGeometry<> {
public:
    void Transform(LObj::CPtr<IImage>& result, const IImage* image, const LObj::IObject* params,
        ICompoundCoordinatesConverter* converters) override;
    // Width x (2 height - 1), whatever the parameters.
    bool GetResultSize(const CSize& sourceSize, const LObj::IObject* params, CSize& resultSize) override;
};

} // namespace Image
