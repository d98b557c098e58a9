// The auto levels transformer.
#include "autolevelstransformer.h"
#include "frame/registration.h"
#include "iautolevelsparams.h"
#include "levelsadjustmenttransformer.h"

namespace Image {

void CAutoLevelsTransformer::Transform(LObj::CPtr<IImage>& result, const IImage* image, const LObj::IObject* params,
    ICompoundCoordinatesConverter* converters)
{
    if (image == nullptr) {
        LObj::GenerateInternalError("autolevelstransformer", 28);
        return;
    }
    if (params == nullptr) {
        LObj::GenerateInternalError("autolevelstransformer", 29);
        return;
    }
    const int colority = image->GetColority();
    if (colority != C_Gray && colority != C_RGB) {
        result = const_cast<IImage*>(image);
        return;
    }
    AppendConverter(converters, this, image, params);
    const auto creator = CreateObject<IAutoLevelsParamsCreator>(L"Image.AutoLevelsParamsCreator");
    const LObj::CPtr<ILevelsAdjustmentParams> levels = creator->CalculateLevelsParams(image, params);
    ApplyLevelsAdjustment(result, image, levels.Ptr());
}

} // namespace Image

TESSEL_REGISTERED_CLASS(CAutoLevelsTransformer)
