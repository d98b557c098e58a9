// The denoise parameter creator, registered as "Image.DenoiseParamsCreator".
#include "denoiseparamscreator.h"
#include "frame/registration.h"
#include "toolset/objectmodel.h"

namespace Image {

namespace {

// Turns an image into filter parameters by measuring it and then adding the caller's choices to
// the result. Both public methods refuse a null image and pass on to this function, which creates
// new parameter and module objects per call, so no planes carry over from one image to the next.
LObj::CPtr<IDenoiseFilterParams> MeasureAndSelect(const IImage* image, int strength, int mode, int flag)
{
    const LObj::CPtr<IDenoiseMeasureParams> params = CreateObject<IDenoiseMeasureParams>(L"Image.DenoiseMeasureParams");
    params->SetMode(mode);
    const LObj::CPtr<IDenoiseMeasureModule> module = CreateObject<IDenoiseMeasureModule>(L"Image.DenoiseMeasureModule");
    module->SetImage(image);
    LObj::CPtr<IDenoiseFilterParams> result;
    // Whatever the status, the result holds the profile as measured (empty when nothing could be measured).
    module->Measure(params.Ptr(), result);
    // These can only be set after Measure, which creates the object that result points to.
    result->SetStrength(strength);
    result->SetMode(mode);
    result->SetPresetFlag(flag);
    return result;
}

} // namespace

LObj::CPtr<IDenoiseFilterParams> CDenoiseParamsCreator::CreateParams(const IImage* image, int strength, int mode,
    int flag)
{
    if (image == nullptr) {
        LObj::GenerateInternalError("denoiseparamscreator", 24);
    }
    return MeasureAndSelect(image, strength, mode, flag);
}

LObj::CPtr<IDenoiseFilterParams> CDenoiseParamsCreator::CreateParamsWithDefaultStrength(const IImage* image, int mode,
    int flag)
{
    if (image == nullptr) {
        LObj::GenerateInternalError("denoiseparamscreator", 49);
    }
    // 31 is the strength used when the caller gives none.
    return MeasureAndSelect(image, 31, mode, flag);
}

} // namespace Image

TESSEL_REGISTERED_CLASS(CDenoiseParamsCreator)
