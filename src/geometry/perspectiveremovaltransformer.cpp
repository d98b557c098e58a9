// Perspective removal: the fixer's warp with the fixer appended to the chain, or the image core's remover.
#include "perspectiveremovaltransformer.h"
#include "frame/registration.h"
#include "perspectivecorners.h"
#include "toolset/objectmodel.h"
#include "toolset/perspectivesizeadjuster.h"

namespace Image {

namespace {

// The indices follow the row order used by the convexity test, the normalisation and the fixer.
// Swapping the last two would make a proper quadrilateral fail the test.
void ReadCorners(const IPerspectiveRemovalParams* params, LObj::CPoint corners[4])
{
    corners[0] = params->GetTopLeftPoint();
    corners[1] = params->GetTopRightPoint();
    corners[2] = params->GetBottomLeftPoint();
    corners[3] = params->GetBottomRightPoint();
}

// Holds the settings that the image and the converter have in common; Transform adds the
// background itself. The corners go over as given, without the normalisation that the fixer's path
// applies.
LObj::CPtr<IRemovePerspectiveDistortion> CreateRemover(const IPerspectiveRemovalParams* params)
{
    const auto remover = CreateObject<IRemovePerspectiveDistortion>(L"Image.RemovePerspectiveDistortion");
    remover->SetTopLeftPoint(params->GetTopLeftPoint());
    remover->SetTopRightPoint(params->GetTopRightPoint());
    remover->SetBottomLeftPoint(params->GetBottomLeftPoint());
    remover->SetBottomRightPoint(params->GetBottomRightPoint());
    remover->SetAspectRatio(params->GetAspectRatio());
    remover->SetTargetSize(params->GetTargetSize());
    return remover;
}

} // namespace

LObj::CPtr<CPerspectiveFixer> CreatePerspectiveFixer(const IPerspectiveRemovalParams* params, const CSize& sourceSize)
{
    if (params == nullptr) {
        LObj::GenerateInternalError("perspectiveremovaltransformer", 179);
        return nullptr;
    }
    LObj::CPoint corners[4];
    ReadCorners(params, corners);
    // Comes before the size is calculated, so the adjuster and the fixer see the same corners.
    if (!params->GetKeepCorners()) {
        NormalizeCorners(sourceSize, corners);
    }
    CSize target = params->GetTargetSize();
    // Only a size with both sides 0 is replaced. With 0 × 500 the size is kept, and the fixer
    // becomes invalid because its coefficients are divided by the width.
    if (target.Width == 0 && target.Height == 0) {
        target = CPerspectiveSizeAdjuster(corners, sourceSize, params->GetAspectRatio()).CalculateSize();
    }
    return new CPerspectiveFixer(target, corners);
}

// Refuses null arguments and corners that are not convex, settles the background, and then lets
// the method decide who warps the image and who extends the converter chain.
void CPerspectiveRemovalTransformer::Transform(LObj::CPtr<IImage>& result, const IImage* image,
    const LObj::IObject* params, ICompoundCoordinatesConverter* converters)
{
    if (image == nullptr) {
        LObj::GenerateInternalError("perspectiveremovaltransformer", 103);
        return;
    }
    if (params == nullptr) {
        LObj::GenerateInternalError("perspectiveremovaltransformer", 106);
        return;
    }
    const auto* removal = CheckCast<IPerspectiveRemovalParams>(params);
    LObj::CPoint corners[4];
    ReadCorners(removal, corners);
    // Tests the corners as given. The normalisation comes later and only for method 0, so both
    // methods are held to the same rule.
    if (!IsConvexQuadrangle(corners)) {
        LObj::GenerateInternalError("perspectiveremovaltransformer", 114);
        return;
    }
    CColor background = removal->GetBackgroundColor();
    // The packed value 0xFFFFFFFF stands for an unknown background. A C_BW image skips the
    // estimate and uses the colour as it is.
    if (image->GetColority() != C_BW && background.Packed == 0xFFFFFFFFu) {
        background = CreateObject<IImageServices>(L"Image.ImageServices")->EstimateBackgroundColor(image, 0, 0);
    }
    switch (removal->GetMethod()) {
    case 0: {
        const LObj::CPtr<IImageInfo> info = image->GetImageInfo();
        const LObj::CPtr<CPerspectiveFixer> fixer =
            CreatePerspectiveFixer(removal, CSize(CheckedPointer(info.Ptr())->GetWidth(), info->GetHeight()));
        // Must come before the append: the warp records the source size in the fixer, and the
        // chain receives that same object. If the fixer is invalid, the result is the image itself
        // and the fixer joins the chain as an identity.
        fixer->Warp(result, image, background);
        if (converters != nullptr) {
            converters->Append(fixer.Ptr());
        }
        break;
    }
    case 1: {
        const LObj::CPtr<IRemovePerspectiveDistortion> remover = CreateRemover(removal);
        remover->SetBackgroundColor(background.Red, background.Green, background.Blue);
        // The chain is handed to the remover, so nothing is appended here.
        remover->Transform(result, image, converters);
        break;
    }
    default:
        LObj::GenerateInternalError("perspectiveremovaltransformer", 147);
    }
}

// Builds the converter by the same two routes as Transform, from the size alone. No background is
// needed, since no pixel is drawn.
LObj::CPtr<ICoordinatesConverter> CPerspectiveRemovalTransformer::CreateCoordinatesConverter(const CSize& sourceSize,
    const LObj::IObject* params)
{
    if (params == nullptr) {
        LObj::GenerateInternalError("perspectiveremovaltransformer", 155);
        return nullptr;
    }
    const auto* removal = CheckCast<IPerspectiveRemovalParams>(params);
    switch (removal->GetMethod()) {
    case 0: {
        const LObj::CPtr<CPerspectiveFixer> fixer = CreatePerspectiveFixer(removal, sourceSize);
        // No warp runs here to record the size, and without it the clipped conversions would have
        // an unset source rectangle.
        fixer->SetSourceSize(sourceSize);
        return fixer;
    }
    case 1: {
        LObj::CPtr<ICoordinatesConverter> converter;
        CreateRemover(removal)->CreateCoordinatesConverter(converter, sourceSize);
        return converter;
    }
    default:
        LObj::GenerateInternalError("perspectiveremovaltransformer", 169);
        return nullptr;
    }
}

// The size argument is left untouched. For method 0 the result size can be had from the converter
// instead.
bool CPerspectiveRemovalTransformer::GetResultSize(const CSize&, const LObj::IObject*, CSize&)
{
    LObj::GenerateInternalError("perspectiveremovaltransformer", 236);
    return false;
}

} // namespace Image

TESSEL_REGISTERED_CLASS(CPerspectiveRemovalTransformer)
