// The image preprocessor: the photo test, the eighteen preset chains as a table of steps, the additive-noise
// step and the run-by-name helpers. It makes no pixels itself but for handing the noise fetchers to the image
// services.
#include "imagepreprocessor.h"
#include <cstdint>
#include "denoise/additivegaussnoiseimpl.h"
#include "frame/registration.h"
#include "pageanalysishelpers.h"
#include "toolset/objectmodel.h"

namespace Image {

namespace {

// Runs an image through a short series of filters picked by a mode number. Transform checks its
// input, remembers the parameters, gives photos two extra steps, then walks one row of the Chains
// table, where RunStep replaces the current image with the result of each step. GetResultSize
// depends on the parameters that Transform remembered, so it has to come after a Transform call.
// The Apply functions at the end serve RunStep and can also be called on their own.
const unsigned ModeCount = 18;

// S_None has to stay the enumerator with value 0: the slots a chain leaves out in the table are
// zero-initialized, and RunStep takes them as nothing to do.
enum TStep { S_None, S_Rotation, S_Stretch, S_Gauss, S_AdditiveNoise, S_EdgeNoise, S_LocalContrast,
    S_ShadowsHighlights, S_AutoLevels, S_MultiscaleLocalContrast, S_SigmaFilter, S_UnsharpMask };

// Per mode, the steps for a bitonal image and for a gray or RGB one, in order.
const TStep Chains[ModeCount][2][4] = {
    { {}, {} },
    { { S_Rotation }, { S_Rotation } },
    { { S_Stretch }, { S_Stretch } },
    { { S_Gauss }, { S_Gauss } },
    { { S_AdditiveNoise }, { S_AdditiveNoise } },
    { { S_EdgeNoise }, { S_EdgeNoise } },
    { { S_Gauss, S_AdditiveNoise }, { S_Gauss, S_AdditiveNoise } },
    { { S_EdgeNoise }, { S_AdditiveNoise } },
    { { S_Rotation, S_Stretch, S_EdgeNoise }, { S_Gauss, S_Rotation, S_Stretch, S_AdditiveNoise } },
    { {}, { S_LocalContrast } },
    { {}, { S_ShadowsHighlights } },
    { {}, { S_AutoLevels } },
    { {}, { S_MultiscaleLocalContrast } },
    { {}, { S_ShadowsHighlights, S_MultiscaleLocalContrast } },
    { {}, { S_SigmaFilter } },
    { {}, { S_SigmaFilter, S_MultiscaleLocalContrast } },
    { {}, { S_SigmaFilter, S_ShadowsHighlights } },
    { {}, { S_UnsharpMask } },
};

void RunByName(LObj::CPtr<IImage>& result, const IImage* image, const wchar_t* name, const LObj::IObject* params)
{
    ApplyTransformer(result, image, LObj::CUnicodeString(name), params, nullptr);
}

// One step on the current image, which its result replaces once complete.
void RunStep(TStep step, LObj::CPtr<IImage>& current, const IImagePreprocessorParams* params)
{
    // The output goes to a pointer of its own because the step still reads from current; assigning
    // into current during the call could release the source under it.
    LObj::CPtr<IImage> next;
    switch (step) {
    case S_None:
        return;
    case S_Rotation:
        ApplyRotationalImageTransformer(next, current.Ptr(), params->GetRotationParams().Ptr(), nullptr);
        break;
    case S_Stretch: {
        const LObj::CPtr<IStretchParams> stretch = params->GetStretchParams();
        // Stretch is the one step that checks its parameters here; the others pass a null on to
        // their transformer. Returning early skips the assignment at the end, so current is not
        // overwritten with the null next.
        if (stretch.IsNull()) {
            LObj::GenerateInternalError("imagepreprocessor", 342);
            return;
        }
        RunByName(next, current.Ptr(), L"Image.StretchTransformer", stretch.Ptr());
        break;
    }
    case S_Gauss:
        RunByName(next, current.Ptr(), L"Image.GaussSmoothingTransformer", params->GetGaussSmoothingParams().Ptr());
        break;
    case S_AdditiveNoise:
        ApplyAdditiveGaussNoise(next, current.Ptr(), params->GetAdditiveNoiseParams().Ptr());
        break;
    case S_EdgeNoise:
        RunByName(next, current.Ptr(), L"Image.MorphologicalEdgeNoiseClass", params->GetEdgeNoiseParams().Ptr());
        break;
    case S_LocalContrast:
        ApplyLocalContrast(next, current.Ptr(), params->GetLocalContrastParams().Ptr());
        break;
    case S_ShadowsHighlights:
        ApplyShadowsHighlights(next, current.Ptr(), params->GetShadowsHighlightsParams().Ptr());
        break;
    case S_AutoLevels:
        ApplyAutoLevels(next, current.Ptr(), params->GetAutoLevelsParams().Ptr());
        break;
    case S_MultiscaleLocalContrast:
        ApplyMultiscaleLocalContrast(next, current.Ptr(), params->GetMultiscaleLocalContrastParams().Ptr());
        break;
    case S_SigmaFilter:
        ApplySigmaFilter(next, current.Ptr(), params->GetSigmaFilterParams().Ptr());
        break;
    case S_UnsharpMask:
        ApplyUnsharpMask(next, current.Ptr(), params->GetUnsharpMaskParams().Ptr());
        break;
    }
    current = next;
}

} // namespace

bool IsPhotoImage(const IImageInfo* info)
{
    const IImageMetadata* metadata = info != nullptr ? info->GetMetadata() : nullptr;
    const IMetadataEntry* entry = metadata != nullptr ? metadata->FindEntry(L"isPhoto") : nullptr;
    int64_t value = 0;
    if (entry == nullptr || !entry->GetInt64(value)) {
        return false;
    }
    // A value outside 32 bits counts as no mark: 4294967296 gives false although it is not 0,
    // while -1 gives true.
    return value >= INT32_MIN && value <= INT32_MAX && value != 0;
}

void CImagePreprocessor::Transform(LObj::CPtr<IImage>& result, const IImage* image, const LObj::IObject* params,
    ICompoundCoordinatesConverter* converters)
{
    if (image == nullptr) {
        LObj::GenerateInternalError("imagepreprocessor", 233);
        return;
    }
    if (params == nullptr) {
        LObj::GenerateInternalError("imagepreprocessor", 234);
        return;
    }
    AppendConverter(converters, this, image, params);
    const IImagePreprocessorParams* typed = dynamic_cast<const IImagePreprocessorParams*>(params);
    if (typed == nullptr) {
        LObj::GenerateInternalError("imagepreprocessor", 241);
        return;
    }
    // Stored before the mode is checked, which is why GetResultSize repeats the range check. The
    // pointer refers to the caller's own object, so a later SetMode on it also changes what
    // GetResultSize answers.
    kept = const_cast<IImagePreprocessorParams*>(typed);

    // No copy is made: with mode 0 and no photo mark the result is the source object itself.
    LObj::CPtr<IImage> current = const_cast<IImage*>(image);
    if (IsPhotoImage(image->GetImageInfo().Ptr())) {
        RunStep(S_SigmaFilter, current, typed);
        RunStep(S_ShadowsHighlights, current, typed);
    }
    // The cast lets one comparison cover both ends of the range: -1 becomes a huge unsigned number
    // and fails just as 18 does.
    const unsigned mode = static_cast<unsigned>(typed->GetMode());
    if (mode >= ModeCount) {
        LObj::GenerateInternalError("imagepreprocessor", 256);
        return;
    }
    // Below mode 7 both columns of the table are equal, so column 0 serves every colority. From 7
    // on they differ: mode 7 runs S_EdgeNoise on a bitonal image and S_AdditiveNoise on a gray
    // one. The colority is that of current, after the photo steps. A new mode below 7 with
    // differing columns would need this condition changed.
    const int column = (mode >= 7 && current->GetColority() != C_BW) ? 1 : 0;
    for (TStep step : Chains[mode][column]) {
        RunStep(step, current, typed);
    }
    result = current;
}

LObj::CPtr<ICoordinatesConverter> CImagePreprocessor::CreateCoordinatesConverter(const CSize& sourceSize,
    const LObj::IObject* params)
{
    return DefaultCreateCoordinatesConverter(sourceSize, params);
}

bool CImagePreprocessor::GetResultSize(const CSize& sourceSize, const LObj::IObject*, CSize& resultSize)
{
    // Still null until a Transform call has got past its parameter type check.
    if (kept.IsNull()) {
        LObj::GenerateInternalError("imagepreprocessor", 290);
        return false;
    }
    const unsigned mode = static_cast<unsigned>(kept->GetMode());
    if (mode >= ModeCount) {
        LObj::GenerateInternalError("imagepreprocessor", 295);
        return false;
    }
    // The inner answer is passed on: a size the inner transformer left unset is no answer.
    if (mode == 1) {
        return CreateObject<IImageTransformer>(L"Image.RotationalImageTransformer")
            ->GetResultSize(sourceSize, kept->GetRotationParams().Ptr(), resultSize);
    }
    if (mode == 2) {
        return CreateObject<IImageTransformer>(L"Image.StretchTransformer")
            ->GetResultSize(sourceSize, kept->GetStretchParams().Ptr(), resultSize);
    }
    // Both chains of mode 8 rotate and then stretch, so the final size would need the rotated size
    // fed into the stretch; the question is declined instead and resultSize stays untouched.
    if (mode == 8) {
        return false;
    }
    // The remaining modes have neither S_Rotation nor S_Stretch in their chains, so the source
    // size is the answer.
    resultSize = sourceSize;
    return true;
}

void ApplyAdditiveGaussNoise(LObj::CPtr<IImage>& result, const IImage* image, const IAdditiveGaussNoiseParams* params)
{
    const LObj::CPtr<IImageServices> services = CreateObject<IImageServices>(L"Image.ImageServices");
    // CheckedPointer guards the first use of image, and the branches below rely on it when they
    // dereference image again.
    switch (CheckedPointer(image)->GetColority()) {
    case C_BW:
        result = const_cast<IImage*>(image);
        return;
    case C_Gray:
        result = services->CreateGrayImage(image->GetImageInfo().Ptr(),
            LObj::CPtr<CAdditiveGaussNoiseForGrayImpl>(new CAdditiveGaussNoiseForGrayImpl(image, params)).Ptr());
        return;
    case C_RGB:
        result = services->CreateRGBImage(image->GetImageInfo().Ptr(),
            LObj::CPtr<CAdditiveGaussNoiseForRGBImpl>(new CAdditiveGaussNoiseForRGBImpl(image, params)).Ptr());
        return;
    default:
        LObj::GenerateInternalError("imagepreprocessor", 398);
        return;
    }
}

void ApplyAutoLevels(LObj::CPtr<IImage>& result, const IImage* image, const IAutoLevelsTransformerParams* params)
{
    RunByName(result, image, L"Image.AutoLevelsTransformer", params);
}

void ApplyUnsharpMask(LObj::CPtr<IImage>& result, const IImage* image, const IUnsharpMaskParams* params)
{
    RunByName(result, image, L"Image.UnsharpMaskFilter", params);
}

void ApplyLocalContrast(LObj::CPtr<IImage>& result, const IImage* image, const ILocalContrastParams* params)
{
    RunByName(result, image, L"Image.LocalContrastTransformer", params);
}

void ApplyMultiscaleLocalContrast(LObj::CPtr<IImage>& result, const IImage* image,
    const IMultiscaleLocalContrastParams* params)
{
    RunByName(result, image, L"Image.MultiscaleLocalContrastTransformer", params);
}

// Runs in modes 10, 13 and 16 for gray and RGB, and for photos before the chain in every mode. A
// gray photo in mode 10 therefore goes through it twice with the same parameters.
void ApplyShadowsHighlights(LObj::CPtr<IImage>& result, const IImage* image, const IShadowsHighlightsParams* params)
{
    RunByName(result, image, L"Image.ShadowsHighlightsTransformer", params);
}

} // namespace Image

TESSEL_REGISTERED_CLASS(CImagePreprocessor)
