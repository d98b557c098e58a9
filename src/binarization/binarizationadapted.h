// The adapted binarizer, registered as "Image.AdaptedBinarizer": the fast binarizer whose blocks over a target
// area take one threshold, 0.6 times the mean ink density of a sample region.
#pragma once
#include "common/keepgeometry.h"

namespace Image {

class CBinarizationFast;
class IAdaptedBinarizationParams;

// t = sum * 0.6 / count in single precision, truncated; 200 without a sample pixel.
int AdaptedThreshold(int64_t sum, int64_t count);
// Samples the prepared image in the target's rows and gives every block over the target that threshold.
void AdaptBlockThresholds(CBinarizationFast* binarizer, const IAdaptedBinarizationParams* params, int width, int height);

class CBinarizationAdapted : public CKeepGeometry<> {
public:
    CBinarizationAdapted();
    void Transform(LObj::CPtr<IImage>& result, const IImage* image, const LObj::IObject* params,
        ICompoundCoordinatesConverter* converters) override;

private:
    LObj::CPtr<IImageServices> imageServices;
};

} // namespace Image
