// Parameters of the image preprocessor, registered as "Image.ImagePreprocessorParams". The mode is archived as a
// small value without a range check: a stored mode beyond the chains loads and fails at the next transform.
#include "imagepreprocessorparams.h"
#include "frame/registration.h"
#include "toolset/objectmodel.h"

namespace Image {

void CImagePreprocessorParams::SetDefaults()
{
    mode = 0;
    SetShadowsHighlightsParams(CreateObject<IShadowsHighlightsParams>(L"Image.ShadowsHighlightsParams").Ptr());
    SetSigmaFilterParams(CreateObject<ISigmaFilterParams>(L"Image.SigmaFilterParams").Ptr());
}

void CImagePreprocessorParams::Serialize(LObj::CArchive& archive)
{
    archive.SerializeVersion(0);
    if (archive.IsStoring()) {
        archive.WriteSmallValue(mode);
    } else {
        mode = archive.ReadSmallValue();
    }
    SerializeObject(archive, rotation);
    SerializeObject(archive, stretch);
    SerializeObject(archive, edgeNoise);
    SerializeObject(archive, gaussSmoothing);
    SerializeObject(archive, additiveNoise);
    SerializeObject(archive, localContrast);
    SerializeObject(archive, shadowsHighlights);
    SerializeObject(archive, autoLevels);
    SerializeObject(archive, multiscaleLocalContrast);
    SerializeObject(archive, sigmaFilter);
    SerializeObject(archive, unsharpMask);
}

} // namespace Image

TESSEL_REGISTERED_CLASS(CImagePreprocessorParams)
