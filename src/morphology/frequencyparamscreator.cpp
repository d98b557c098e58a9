// The frequency presets, registered as "Image.FrequencyParamsCreator". Both set the automatic mode first and
// the level count second.
#include "frequencyparamscreator.h"
#include <algorithm>
#include <cmath>
#include "frame/registration.h"
#include "toolset/objectmodel.h"

namespace Image {

LObj::CPtr<IFrequencyTransformerParams> CFrequencyParamsCreator::CreateForImageSize(const CSize& size)
{
    LObj::CPtr<IFrequencyTransformerParams> params =
        CreateObject<IFrequencyTransformerParams>(L"Image.FrequencyTransformerParams");
    params->SetMode(1);
    params->SetLevelCount(4);
    for (int l = 0; l < 4; ++l) {
        params->SetLevelThreshold(0, l);
    }
    params->SetLevelGain(std::max(size.Width, size.Height) > 1800 ? 0.7 : 0.5, 0);
    params->SetLevelGain(1.0, 1);
    params->SetLevelGain(0.3, 2);
    params->SetLevelGain(0.5, 3);
    return params;
}

LObj::CPtr<IFrequencyTransformerParams> CFrequencyParamsCreator::CreateForLength(int length)
{
    if (length < 5) {
        LObj::GenerateInternalError("frequencyparamscreator", 45);
    }
    LObj::CPtr<IFrequencyTransformerParams> params =
        CreateObject<IFrequencyTransformerParams>(L"Image.FrequencyTransformerParams");
    // log2 as the natural logarithm times 1 / ln 2: just below the integer for some powers of two.
    const int n = static_cast<int>(std::log(static_cast<double>(length)) * 1.4426950408889634);
    params->SetMode(1);
    params->SetLevelCount(n);
    params->SetLevelGain(0.5, 0);
    params->SetLevelGain(0.3, n - 2);
    params->SetLevelGain(0.5, n - 1);
    return params;
}

} // namespace Image

TESSEL_REGISTERED_CLASS(CFrequencyParamsCreator)
