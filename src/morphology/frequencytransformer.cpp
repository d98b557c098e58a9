// The frequency transformer, registered as "Image.FrequencyTransformer".
#include "frequencytransformer.h"
#include <algorithm>
#include "frame/registration.h"
#include "ifrequencytransformerparams.h"
#include "laplacianpyramid.h"
#include "toolset/colorcomponentsmerger.h"
#include "toolset/objectmodel.h"

namespace Image {

// Sharpens or softens detail by scaling the levels of a Laplacian pyramid, plane by plane.
// Transform lets ProcessInvertedPlanes hand each plane to ProcessPlane, which builds the pyramid,
// amplifies its levels, collapses it and writes the outcome back into the same plane.
void CFrequencyTransformer::Transform(LObj::CPtr<IImage>& result, const IImage* image, const LObj::IObject* params,
    ICompoundCoordinatesConverter* converters)
{
    if (image == nullptr) {
        LObj::GenerateInternalError("frequencytransformer", 34);
    }
    if (params == nullptr) {
        LObj::GenerateInternalError("frequencytransformer", 35);
    }
    const int colority = image->GetColority();
    if (colority != C_Gray && colority != C_RGB) {
        // The result is the source object itself, not a copy, and the converter chain gains
        // nothing.
        result = const_cast<IImage*>(image);
        return;
    }
    AppendConverter(converters, this, image, params);
    result = ProcessInvertedPlanes(image, [&](IImage* plane) { ProcessPlane(plane, params); });
}

void CFrequencyTransformer::ProcessPlane(IImage* plane, const LObj::IObject* params)
{
    const LObj::CPtr<IImageInfo> info = CheckedPointer(plane)->GetImageInfo();
    const int m = std::min(info->GetWidth(), info->GetHeight());
    // Finds the smallest k with 2^k at least m: a shorter side of 100 gives 7. The bound of 31
    // keeps the shift within an int.
    int k = 0;
    while (k < 31 && (1 << k) < m) {
        ++k;
    }
    const IFrequencyTransformerParams* frequency = CheckCast<IFrequencyTransformerParams>(params);
    // The image size caps the requested levels: with k = 7 at most 6 are used, and a count of 4
    // stays 4. Staying within GetLevelCount also keeps the level getters below in range.
    const int levels = std::min(k - 1, frequency->GetLevelCount());
    CLaplacianPyramid pyramid(plane, levels);
    for (int l = 0; l < levels; ++l) {
        const int threshold = frequency->GetLevelThreshold(l);
        const double gain = frequency->GetLevelGain(l);
        switch (frequency->GetMode()) {
        case 0:
            pyramid.AmplifyLevel(gain, l, threshold);
            break;
        case 1:
            pyramid.AmplifyLevelAuto(gain, l, threshold);
            break;
        default:
            LObj::GenerateInternalError("frequencytransformer", 114);
        }
    }
    // Collapsing comes after the loop, since it has to see every level already amplified.
    const LObj::CPtr<IImage> collapsed = pyramid.Collapse();
    const LObj::CPtr<IImageServices> services = CreateObject<IImageServices>(L"Image.ImageServices");
    services->CopyImageData(collapsed.Ptr(), plane);
}

} // namespace Image

TESSEL_REGISTERED_CLASS(CFrequencyTransformer)
