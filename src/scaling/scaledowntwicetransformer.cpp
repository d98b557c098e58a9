// The halving transformer, registered as "Image.ScaleDownTwiceTransformer".
#include "scaledowntwicetransformer.h"
#include "frame/registration.h"
#include "iscaledowntwiceparams.h"
#include "rlescaledowntwice.h"

namespace Image {

// Halves upwards, so an odd side keeps its last column or row: 5 gives 3. resultSize is written
// only on success.
bool CScaleDownTwiceTransformer::GetResultSize(const CSize& sourceSize, const LObj::IObject* /*params*/,
    CSize& resultSize)
{
    // In 64 bits: a side of INT_MAX must not wrap into a negative half.
    const int64_t width = (int64_t(sourceSize.Width) + 1) / 2;
    const int64_t height = (int64_t(sourceSize.Height) + 1) / 2;
    // Sides of 0 or -1 both halve to 0 and are refused here.
    if (width < 1 || height < 1) {
        LObj::GenerateInternalError("scaledowntwicetransformer", 29);
        return false;
    }
    resultSize = CSize(static_cast<int>(width), static_cast<int>(height));
    return true;
}

int CScaleDownTwiceTransformer::GetResultResolution(int sourceResolution, const LObj::IObject* /*params*/)
{
    // Rounds up like the size, 75 dpi to 38, and widens first so that INT_MAX + 1 cannot overflow.
    return static_cast<int>((int64_t(sourceResolution) + 1) / 2);
}

void CScaleDownTwiceTransformer::Transform(LObj::CPtr<IImage>& result, const IImage* image,
    const LObj::IObject* params, ICompoundCoordinatesConverter* converters)
{
    if (image == nullptr) {
        LObj::GenerateInternalError("scaledowntwicetransformer", 43);
        return;
    }
    const LObj::CPtr<IImageInfo> info = image->GetImageInfo();
    const CSize size(info->GetWidth(), info->GetHeight());
    CSize half;
    GetResultSize(size, params, half);
    const int xRes = GetResultResolution(info->GetHorizontalResolution(), params);
    const int yRes = GetResultResolution(info->GetVerticalResolution(), params);
    const LObj::CPtr<IImageInfoEditor> editor = CreateImageInfoEditor();
    // The result description starts as a copy of the source's, then gets the halved size and
    // resolutions. Only the bitonal branch uses it; the stretch is handed the numbers themselves.
    const LObj::CPtr<IImageInfo> resultInfo = editor->CreateEditableCopy(info.Ptr(), false, false);
    editor->SetSize(resultInfo.Ptr(), half.Width, half.Height);
    editor->SetResolution(resultInfo.Ptr(), xRes, yRes);
    switch (image->GetColority()) {
    case C_Gray:
    case C_RGB:
        // The stretch appends its own converter; the params are not read.
        result = ApplyStretchToSize(image, half, xRes, yRes, 0, converters);
        break;
    case C_BW: {
        // Params are required on this branch alone, since the black count comes from them.
        if (params == nullptr) {
            LObj::GenerateInternalError("scaledowntwicetransformer", 75);
            return;
        }
        const IScaleDownTwiceParams* typed = CheckCast<IScaleDownTwiceParams>(params);
        // The constructor tests the count for 1..4 and the size against its own (side + 1) / 2, so
        // the rounding in GetResultSize and there must stay the same.
        const LObj::CPtr<CRleScaleDownTwice> fetcher =
            new CRleScaleDownTwice(image, half.Width, half.Height, typed->GetMinBlackCount());
        const LObj::CPtr<IImageServices> services = CreateObject<IImageServices>(L"Image.ImageServices");
        result = services->CreateBWImage(resultInfo.Ptr(), fetcher.Ptr());
        // Nothing else on this branch records the coordinate change, so the transformer appends
        // its own converter, once the image has been made.
        AppendConverter(converters, this, image, params);
        break;
    }
    // Any other colority is an error and leaves result as it was.
    default:
        LObj::GenerateInternalError("scaledowntwicetransformer", 88);
        return;
    }
}

} // namespace Image

TESSEL_REGISTERED_CLASS(CScaleDownTwiceTransformer)
