// The shadows/highlights transformer: checks in their order, the masks, the pixel step, the mark.
#include "shadowshighlightstransformer.h"
#include "frame/registration.h"
#include "graychangetransfer.h"
#include "ishadowshighlightsparams.h"
#include "photosettings.h"
#include "shadowshighlightscorrection.h"

namespace Image {

namespace {

// This one key is both looked up on entry and written on success; if the two ever differed, a
// second run would correct an already corrected image again.
const wchar_t* const Mark = L"wasShadowsHighlightsApplied";

} // namespace

// On an error return result is not assigned. Otherwise it holds either the source object itself or
// a newly marked image.
void CShadowsHighlightsTransformer::Transform(LObj::CPtr<IImage>& result, const IImage* image,
    const LObj::IObject* params, ICompoundCoordinatesConverter* converters)
{
    if (image == nullptr) {
        LObj::GenerateInternalError("shadowshighlightstransformer", 24);
        return;
    }
    // The step is appended before params is checked and before the ways out that give the source
    // back, so the chain gains it in those cases too.
    AppendConverter(converters, this, image, params);
    if (params == nullptr) {
        LObj::GenerateInternalError("shadowshighlightstransformer", 29);
        return;
    }
    const int colority = image->GetColority();
    const LObj::CPtr<IImageInfo> info = image->GetImageInfo();
    const IImageMetadata* metadata = info->GetMetadata();
    // Only the presence of the mark counts, not its value. An image may have no metadata object,
    // hence the null test before the lookup.
    if (!PhotoSettings().UseShadowsHighlights.Get() || (colority != C_Gray && colority != C_RGB)
        || (metadata != nullptr && metadata->FindEntry(Mark) != nullptr)) {
        result = const_cast<IImage*>(image);
        return;
    }
    const IShadowsHighlightsParams* typed = CheckCast<IShadowsHighlightsParams>(params);
    const int shadowsRadius = typed->GetShadowsRadius();
    const int shadowsWidth = typed->GetShadowsToneWidth();
    const int shadowsAmount = typed->GetShadowsAmount();
    const int highlightsRadius = typed->GetHighlightsRadius();
    const int highlightsWidth = typed->GetHighlightsToneWidth();
    const int highlightsAmount = typed->GetHighlightsAmount();
    const struct {
        bool bad;
        int line;
    } checks[] = { { shadowsRadius < 1, 51 }, { highlightsRadius < 1, 52 }, { shadowsAmount < 0, 53 },
        { highlightsAmount < 0, 54 }, { shadowsWidth < 1 || shadowsWidth > 100, 55 },
        { highlightsWidth < 1 || highlightsWidth > 100, 56 } };
    for (const auto& check : checks) {
        if (check.bad) {
            LObj::GenerateInternalError("shadowshighlightstransformer", check.line);
            return;
        }
    }
    // Tested after the ranges, so a bad radius is reported even when both amounts are zero, and
    // before the gray conversion and smoothing, which would be wasted here.
    if (shadowsAmount == 0 && highlightsAmount == 0) {
        result = const_cast<IImage*>(image);
        return;
    }
    const LObj::CPtr<IImage> gray = ApplyColorityConversionToGray(image, nullptr);
    if (gray == nullptr) {
        LObj::GenerateInternalError("shadowshighlightstransformer", 68);
        return;
    }
    const LObj::CPtr<IImage> shadowsMask = ApplyGaussSmoothing(gray.Ptr(), shadowsRadius);
    // Equal radii give equal masks: the one smoothing serves both, read only.
    const LObj::CPtr<IImage> highlightsMask =
        highlightsRadius == shadowsRadius ? shadowsMask : ApplyGaussSmoothing(gray.Ptr(), highlightsRadius);
    if (shadowsMask == nullptr || highlightsMask == nullptr) {
        LObj::GenerateInternalError("shadowshighlightstransformer", 76);
        return;
    }
    LObj::CPtr<IImage> corrected;
    CorrectShadowsHighlightsGray(corrected, gray.Ptr(), shadowsMask.Ptr(), highlightsMask.Ptr(), shadowsWidth,
        shadowsAmount, highlightsWidth, highlightsAmount);
    if (corrected == nullptr) {
        LObj::GenerateInternalError("shadowshighlightstransformer", 83);
        return;
    }
    // The transfer takes the gray form before and after correction, so corrected may be replaced
    // only once the call is done. The null check below then covers the colour result.
    if (colority == C_RGB) {
        LObj::CPtr<IImage> colour;
        TransferGrayChangeToRGB(colour, image, corrected.Ptr(), gray.Ptr());
        corrected = colour;
    }
    if (corrected == nullptr) {
        LObj::GenerateInternalError("shadowshighlightstransformer", 92);
        return;
    }
    // The entry is left empty because finding the key is enough.
    const auto entry = CreateObject<IMetadataEntry>(L"Image.MetadataEntry");
    result = CreateImageInfoEditor()->SetMetadataEntry(corrected.Ptr(), Mark, entry.Ptr());
}

} // namespace Image

TESSEL_REGISTERED_CLASS(CShadowsHighlightsTransformer)
