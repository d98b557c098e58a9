// The multiscale local contrast creator: one table row per setter, indexed by level - 1.
#include "multiscalelocalcontrastparamscreator.h"
#include "frame/registration.h"
#include "toolset/objectmodel.h"

namespace Image {

namespace {

// Turns three choices from 1 to 5 into a filled parameter object. The strength picks detail gain,
// tone amount and tone width together, while the compression and neutral levels pick one value
// each. The range checks come first because a level minus one indexes the tables.
const int DetailGains[5] = { 20, 27, 35, 43, 50 };
const int ToneAmounts[5] = { 100, 105, 110, 115, 120 };
const int ToneWidths[5] = { 40, 45, 50, 55, 60 };
const int LevelCompressions[5] = { 20, 30, 40, 45, 50 };
const int NeutralChromas[5] = { 25, 30, 35, 40, 45 };

} // namespace

LObj::CPtr<IMultiscaleLocalContrastParams> CMultiscaleLocalContrastParamsCreator::CreateParams(int strengthLevel,
    int compressionLevel, int neutralLevel)
{
    if (strengthLevel < 1 || strengthLevel > 5) {
        LObj::GenerateInternalError("multiscalelocalcontrastparamscreator", 21);
    }
    if (compressionLevel < 1 || compressionLevel > 5) {
        LObj::GenerateInternalError("multiscalelocalcontrastparamscreator", 22);
    }
    if (neutralLevel < 1 || neutralLevel > 5) {
        LObj::GenerateInternalError("multiscalelocalcontrastparamscreator", 23);
    }
    // Values without a setter call here, such as the sigmas and the start level, keep what the new
    // object starts with. For levels (5, 1, 3) the calls set 50, 120, 60, 20 and 35.
    const auto params = CreateObject<IMultiscaleLocalContrastParams>(L"Image.MultiscaleLocalContrastParams");
    params->SetDetailGain(DetailGains[strengthLevel - 1]);
    params->SetToneAmount(ToneAmounts[strengthLevel - 1]);
    params->SetToneWidth(ToneWidths[strengthLevel - 1]);
    params->SetLevelCompression(LevelCompressions[compressionLevel - 1]);
    params->SetNeutralChroma(NeutralChromas[neutralLevel - 1]);
    return params;
}

} // namespace Image

TESSEL_REGISTERED_CLASS(CMultiscaleLocalContrastParamsCreator)
