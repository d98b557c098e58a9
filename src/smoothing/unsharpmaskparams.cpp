// Parameters of the unsharp mask, registered as "Image.UnsharpMaskParams". The range tests are written so that a
// value that is not a number fails them.
#include "unsharpmaskparams.h"
#include "frame/registration.h"
#include "toolset/objectmodel.h"

namespace Image {

void CUnsharpMaskParams::SetSigma(double value)
{
    if (!(value >= 0.1 && value <= 100)) {
        LObj::GenerateInternalError("unsharpmaskparams", 31);
        return;
    }
    sigma = value;
}

void CUnsharpMaskParams::SetAmount(double value)
{
    if (!(value >= 0 && value <= 10)) {
        LObj::GenerateInternalError("unsharpmaskparams", 41);
        return;
    }
    amount = value;
}

void CUnsharpMaskParams::SetThreshold(int value)
{
    if (static_cast<unsigned>(value) > 255) {
        LObj::GenerateInternalError("unsharpmaskparams", 51);
        return;
    }
    threshold = value;
}

void CUnsharpMaskParams::Serialize(LObj::CArchive& archive)
{
    archive.SerializeVersion(0);
    SerializeRaw(archive, sigma);
    SerializeRaw(archive, amount);
    SerializeRaw(archive, threshold);
}

} // namespace Image

TESSEL_REGISTERED_CLASS(CUnsharpMaskParams)
