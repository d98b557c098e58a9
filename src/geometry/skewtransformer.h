// The skew, registered as "Image.SkewTransformer": a bitonal image sheared by an exact rational slope, lines along
// x (direction 0) or columns along y (any other direction), on a copy of the whole image as one data block.
// Every line moves by the slope times its distance from the top (the bottom for a negative slope).
#pragma once
#include "common/runbyname.h"

class CRLEImage;

namespace Image {

// The rational rounded to the nearest integer, halves towards zero (1/2 -> 0, 3/2 -> 1, -3/2 -> -1).
int64_t RoundRationalHalfTowardZero(const LObj::rational& x);
// The shift of line y of a block of lineCount lines.
int64_t SkewShift(const LObj::rational& slope, int64_t y, int64_t lineCount);
// The largest shift, by which the sheared side grows.
int64_t SkewGrowth(const LObj::rational& slope, int64_t lineCount);
// The horizontal shear of the block's lines, which grows its width by the largest shift.
void ShearRLEImage(CRLEImage& block, const LObj::rational& slope);

class CSkewTransformer : public IImageTransformer {
public:
    void Transform(LObj::CPtr<IImage>& result, const IImage* image, const LObj::IObject* params,
        ICompoundCoordinatesConverter* converters) override;
    LObj::CPtr<ICoordinatesConverter> CreateCoordinatesConverter(const CSize& sourceSize,
        const LObj::IObject* params) override;
    bool GetResultSize(const CSize& sourceSize, const LObj::IObject* params, CSize& resultSize) override;
};

} // namespace Image
