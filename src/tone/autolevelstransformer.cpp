// The auto levels transformer.
#include "autolevelstransformer.h"
#include "frame/registration.h"
#include "tonetransform.h"
#include "iautolevelsparams.h"
#include "levelsadjustmenttransformer.h"

namespace Image {

// Chains the shared opening checks, the level calculation and the levels adjustment, each feeding
// the next. When BeginToneTransform returns false the call ends there, before params reaches the
// creator. Nothing is kept in the transformer between calls.
void CAutoLevelsTransformer::Transform(LObj::CPtr<IImage>& result, const IImage* image, const LObj::IObject* params,
    ICompoundCoordinatesConverter* converters)
{
    if (!BeginToneTransform(this, result, image, params, converters, "autolevelstransformer", 28, 29)) {
        return;
    }
    const auto creator = CreateObject<IAutoLevelsParamsCreator>(L"Image.AutoLevelsParamsCreator");
    const LObj::CPtr<ILevelsAdjustmentParams> levels = creator->CalculateLevelsParams(image, params);
    ApplyLevelsAdjustment(result, image, levels.Ptr());
}

} // namespace Image

TESSEL_REGISTERED_CLASS(CAutoLevelsTransformer)
