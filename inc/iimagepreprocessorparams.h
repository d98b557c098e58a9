// Parameters of the image preprocessor ("Image.ImagePreprocessorParams"): the mode of the preset chain (0 to 17,
// stored unchecked) and one parameter object for each transformer a chain may run. Getters share the held object;
// setters take any pointer, null included, and hold it (re-setting the held object is safe).
#pragma once
#include "iadditivegaussnoiseparams.h"
#include "iautolevelsparams.h"
#include "igausssmoothingparams.h"
#include "ilocalcontrastparams.h"
#include "imorphologicaledgenoiseparams.h"
#include "imultiscalelocalcontrastparams.h"
#include "ishadowshighlightsparams.h"
#include "isigmafilterparams.h"
#include "iunsharpmaskparams.h"

namespace Image {

class TESSEL_API IImagePreprocessorParams : public virtual LObj::IObject {
public:
    virtual int GetMode() const = 0;
    virtual void SetMode(int mode) = 0;
    virtual LObj::CPtr<IImageRotationParams> GetRotationParams() const = 0;
    virtual void SetRotationParams(IImageRotationParams* params) = 0;
    virtual LObj::CPtr<IStretchParams> GetStretchParams() const = 0;
    virtual void SetStretchParams(IStretchParams* params) = 0;
    virtual LObj::CPtr<IGaussSmoothingParams> GetGaussSmoothingParams() const = 0;
    virtual void SetGaussSmoothingParams(IGaussSmoothingParams* params) = 0;
    virtual LObj::CPtr<IAdditiveGaussNoiseParams> GetAdditiveNoiseParams() const = 0;
    virtual void SetAdditiveNoiseParams(IAdditiveGaussNoiseParams* params) = 0;
    virtual LObj::CPtr<IMorphologicalEdgeNoiseParams> GetEdgeNoiseParams() const = 0;
    virtual void SetEdgeNoiseParams(IMorphologicalEdgeNoiseParams* params) = 0;
    virtual LObj::CPtr<ILocalContrastParams> GetLocalContrastParams() const = 0;
    virtual void SetLocalContrastParams(ILocalContrastParams* params) = 0;
    virtual LObj::CPtr<IShadowsHighlightsParams> GetShadowsHighlightsParams() const = 0;
    virtual void SetShadowsHighlightsParams(IShadowsHighlightsParams* params) = 0;
    virtual LObj::CPtr<IAutoLevelsTransformerParams> GetAutoLevelsParams() const = 0;
    virtual void SetAutoLevelsParams(IAutoLevelsTransformerParams* params) = 0;
    virtual LObj::CPtr<IMultiscaleLocalContrastParams> GetMultiscaleLocalContrastParams() const = 0;
    virtual void SetMultiscaleLocalContrastParams(IMultiscaleLocalContrastParams* params) = 0;
    virtual LObj::CPtr<ISigmaFilterParams> GetSigmaFilterParams() const = 0;
    virtual void SetSigmaFilterParams(ISigmaFilterParams* params) = 0;
    virtual LObj::CPtr<IUnsharpMaskParams> GetUnsharpMaskParams() const = 0;
    virtual void SetUnsharpMaskParams(IUnsharpMaskParams* params) = 0;
    // Mode 0, new default shadows/highlights and sigma filter objects; the others stay.
    virtual void SetDefaults() = 0;
};

} // namespace Image
