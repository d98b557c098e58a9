// The doubling transformer, registered as "Image.StretchTwiceTransformer".
#include "stretchtwicetransformer.h"
#include "frame/registration.h"
#include "stretchtwicefourierinterpolation.h"

namespace Image {

namespace {

// Doubled in 64 bits and saturated: a side or resolution past half the int range must not wrap.
inline int Twice(int value)
{
    const int64_t v = 2 * int64_t(value);
    // A value of 1500000000 doubles to 3000000000 in the 64-bit v and comes back as 2147483647;
    // -1500000000 comes back as INT32_MIN.
    return static_cast<int>(std::min<int64_t>(std::max<int64_t>(v, INT32_MIN), INT32_MAX));
}

} // namespace

// Goes through the same Twice as Transform, so the size told beforehand is the size the result
// gets, saturated sides included.
bool CStretchTwiceTransformer::GetResultSize(const CSize& sourceSize, const LObj::IObject* /*params*/,
    CSize& resultSize)
{
    resultSize = CSize(Twice(sourceSize.Width), Twice(sourceSize.Height));
    return true;
}

// Grows with the pixel count, so the physical size stays: 100 pixels at 300 per inch become 200 at
// 600. Transform calls this once for each axis.
int CStretchTwiceTransformer::GetResultResolution(int sourceResolution, const LObj::IObject* /*params*/)
{
    return Twice(sourceResolution);
}

void CStretchTwiceTransformer::Transform(LObj::CPtr<IImage>& result, const IImage* image,
    const LObj::IObject* params, ICompoundCoordinatesConverter* converters)
{
    if (image == nullptr) {
        LObj::GenerateInternalError("stretchtwicetransformer", 32);
        return;
    }
    const LObj::CPtr<IImageInfo> info = image->GetImageInfo();
    const int width = Twice(info->GetWidth()), height = Twice(info->GetHeight());
    const int xRes = GetResultResolution(info->GetHorizontalResolution(), params);
    const int yRes = GetResultResolution(info->GetVerticalResolution(), params);
    const LObj::CPtr<IImageInfoEditor> editor = CreateImageInfoEditor();
    const LObj::CPtr<IImageInfo> resultInfo = editor->CreateEditableCopy(info.Ptr(), false, false);
    // The copy still carries the source's size and resolution; both must be replaced before an
    // image is created from it.
    editor->SetSize(resultInfo.Ptr(), width, height);
    editor->SetResolution(resultInfo.Ptr(), xRes, yRes);
    const int colority = image->GetColority();
    if (colority == C_BW) {
        // The stretch appends its own converter.
        result = ApplyStretchToSize(image, CSize(width, height), xRes, yRes, 1, converters);
        // Leaving here skips AppendConverter below; otherwise the chain would hold the doubling
        // twice.
        return;
    }
    const LObj::CPtr<IImageServices> services = CreateObject<IImageServices>(L"Image.ImageServices");
    if (colority == C_Gray) {
        // The fetcher is given the same width and height as resultInfo, because it tests the rows
        // asked of it against its own height.
        const LObj::CPtr<CStretchTwiceFourierInterpolationGray> fetcher =
            new CStretchTwiceFourierInterpolationGray(image, width, height);
        result = services->CreateGrayImage(resultInfo.Ptr(), fetcher.Ptr());
    } else if (colority == C_RGB) {
        const LObj::CPtr<CStretchTwiceFourierInterpolationRGB> fetcher =
            new CStretchTwiceFourierInterpolationRGB(image, width, height);
        result = services->CreateRGBImage(resultInfo.Ptr(), fetcher.Ptr());
    } else {
        LObj::GenerateInternalError("stretchtwicetransformer", 84);
        return;
    }
    // Reached by gray and RGB only, once the result exists; an unsupported colority leaves the
    // chain as it was.
    AppendConverter(converters, this, image, params);
}

} // namespace Image

TESSEL_REGISTERED_CLASS(CStretchTwiceTransformer)
