// The runs of other families' transformers that page analysis shares, each by registered name with the parameters
// as given and no converter chain, and the turn by -90 degrees. Checked creations of their parameter objects are
// CreateObject<I>(name) of toolset/objectmodel.h.
#pragma once
#include "common/runbyname.h"
#include "igraymorphologyparams.h"
#include "imorphologicalfilteringparams.h"
#include "isigmafilterparams.h"

namespace Image {

// "Image.FastBinarizer", no parameters.
void ApplyFastBinarizer(LObj::CPtr<IImage>& result, const IImage* image);
// "Image.GradientMagnitudeCalculator", no parameters.
void ApplyGradientMagnitude(LObj::CPtr<IImage>& result, const IImage* image);
// "Image.MorphologicalFilter".
void ApplyMorphologicalFilter(LObj::CPtr<IImage>& result, const IImage* image,
    const IMorphologicalFilteringParams* params);
// "Image.GrayMorphologyTransformer"; null parameters stay null.
void ApplyGrayMorphology(LObj::CPtr<IImage>& result, const IImage* image, const IGrayMorphologyParams* params);
// "Image.SigmaFilter"; null parameters stay null.
void ApplySigmaFilter(LObj::CPtr<IImage>& result, const IImage* image, const ISigmaFilterParams* params);
// "Image.FastHoughTransformerTransformer", no parameters (it takes none).
void ApplyFastHough(LObj::CPtr<IImage>& result, const IImage* image);
// The image core's rotation by -90 degrees, uncovered pixels white.
void RotateByMinus90(LObj::CPtr<IImage>& result, const IImage* image);

} // namespace Image
