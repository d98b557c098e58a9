// The image preprocessor, registered as "Image.ImagePreprocessor": the photo clean-up of images marked "isPhoto"
// (sigma filter, then shadows/highlights), then the preset chain of the mode, every step a transformer run by
// name without the caller's chain. It keeps the parameters of its last transform for GetResultSize, so one
// object serves one call at a time. Beside it, the run-by-name helpers that other page families share.
#pragma once
#include "common/runbyname.h"
#include "iimagepreprocessorparams.h"

namespace Image {

class CImagePreprocessor : public IImageTransformer {
public:
    void Transform(LObj::CPtr<IImage>& result, const IImage* image, const LObj::IObject* params,
        ICompoundCoordinatesConverter* converters) override;
    // An identity converter of the source size in every mode, including those that change the geometry.
    LObj::CPtr<ICoordinatesConverter> CreateCoordinatesConverter(const CSize& sourceSize,
        const LObj::IObject* params) override;
    // From the kept parameters, not params; mode 8 answers false.
    bool GetResultSize(const CSize& sourceSize, const LObj::IObject* params, CSize& resultSize) override;

private:
    LObj::CPtr<IImagePreprocessorParams> kept;
};

// True when the metadata holds "isPhoto" as an integer that fits in 32 bits and is not 0.
bool IsPhotoImage(const IImageInfo* info);

// The source itself for bitonal images; the additive-noise fetcher's lazy image for gray and RGB.
void ApplyAdditiveGaussNoise(LObj::CPtr<IImage>& result, const IImage* image, const IAdditiveGaussNoiseParams* params);

// Each runs its transformer by name with the parameters as given (null stays null) and no converter chain.
void ApplyAutoLevels(LObj::CPtr<IImage>& result, const IImage* image, const IAutoLevelsTransformerParams* params);
void ApplyUnsharpMask(LObj::CPtr<IImage>& result, const IImage* image, const IUnsharpMaskParams* params);
void ApplyLocalContrast(LObj::CPtr<IImage>& result, const IImage* image, const ILocalContrastParams* params);
void ApplyMultiscaleLocalContrast(LObj::CPtr<IImage>& result, const IImage* image,
    const IMultiscaleLocalContrastParams* params);
void ApplyShadowsHighlights(LObj::CPtr<IImage>& result, const IImage* image, const IShadowsHighlightsParams* params);

} // namespace Image
