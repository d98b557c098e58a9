// Parameters of the image preprocessor: the mode and the eleven held parameter objects, in archive order.
#pragma once
#include "iimagepreprocessorparams.h"

namespace Image {

// Carries the mode and one parameter object per kind of step from the caller to the preprocessor,
// which reads them through the getters. SetDefaults creates just the shadows/highlights and sigma
// filter objects, the two that the photo steps use whatever the mode; the others are null in a new
// object until they are set or loaded.
class CImagePreprocessorParams : public IImagePreprocessorParams {
public:
    int GetMode() const override { return mode; }
    void SetMode(int value) override { mode = value; }
// Writes a getter and setter pair: the line for StretchParams yields GetStretchParams and
// SetStretchParams over the member stretch. The setter keeps the given pointer, null included,
// with no check.
#define TESSEL_PREPROCESSOR_OBJECT(Name, I, member)                                                                    \
    LObj::CPtr<I> Get##Name() const override { return member; }                                                        \
    void Set##Name(I* params) override { member = params; }
    TESSEL_PREPROCESSOR_OBJECT(RotationParams, IImageRotationParams, rotation)
    TESSEL_PREPROCESSOR_OBJECT(StretchParams, IStretchParams, stretch)
    TESSEL_PREPROCESSOR_OBJECT(GaussSmoothingParams, IGaussSmoothingParams, gaussSmoothing)
    TESSEL_PREPROCESSOR_OBJECT(AdditiveNoiseParams, IAdditiveGaussNoiseParams, additiveNoise)
    TESSEL_PREPROCESSOR_OBJECT(EdgeNoiseParams, IMorphologicalEdgeNoiseParams, edgeNoise)
    TESSEL_PREPROCESSOR_OBJECT(LocalContrastParams, ILocalContrastParams, localContrast)
    TESSEL_PREPROCESSOR_OBJECT(ShadowsHighlightsParams, IShadowsHighlightsParams, shadowsHighlights)
    TESSEL_PREPROCESSOR_OBJECT(AutoLevelsParams, IAutoLevelsTransformerParams, autoLevels)
    TESSEL_PREPROCESSOR_OBJECT(MultiscaleLocalContrastParams, IMultiscaleLocalContrastParams, multiscaleLocalContrast)
    TESSEL_PREPROCESSOR_OBJECT(SigmaFilterParams, ISigmaFilterParams, sigmaFilter)
    TESSEL_PREPROCESSOR_OBJECT(UnsharpMaskParams, IUnsharpMaskParams, unsharpMask)
#undef TESSEL_PREPROCESSOR_OBJECT
    void SetDefaults() override;
    // Reads must follow the order of the writes, mode first; reordering the calls would load
    // stored objects into the wrong members.
    void Serialize(LObj::CArchive& archive) override;

private:
    int mode = 0;
    LObj::CPtr<IImageRotationParams> rotation;
    LObj::CPtr<IStretchParams> stretch;
    LObj::CPtr<IMorphologicalEdgeNoiseParams> edgeNoise;
    LObj::CPtr<IGaussSmoothingParams> gaussSmoothing;
    LObj::CPtr<IAdditiveGaussNoiseParams> additiveNoise;
    LObj::CPtr<ILocalContrastParams> localContrast;
    LObj::CPtr<IShadowsHighlightsParams> shadowsHighlights;
    LObj::CPtr<IAutoLevelsTransformerParams> autoLevels;
    LObj::CPtr<IMultiscaleLocalContrastParams> multiscaleLocalContrast;
    LObj::CPtr<ISigmaFilterParams> sigmaFilter;
    LObj::CPtr<IUnsharpMaskParams> unsharpMask;
};

} // namespace Image
