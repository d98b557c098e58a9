// The pixel upscaler and its chains. None of a chain's steps receives the caller's converter chain.
#include "pixelupscaler.h"
#include <algorithm>
#include <climits>
#include <cstdint>
#include "frame/registration.h"
#include "ipixelupscalerparams.h"
#include "pixelupscalerimpl.h"
#include "pixelupscalerparams.h"
#include "toolset/fastmedianfilter.h"

namespace Image {

namespace {

// The steps of a chain, each on the image the previous one made.
class CChain {
public:
    // Only the image is held by a smart pointer. The info is a plain pointer, so the caller must
    // keep it alive as long as the chain runs.
    CChain(const IImage* image, const IImageInfo* resultInfo) : image(const_cast<IImage*>(image)), info(resultInfo) {}

    CChain& Enlarge(const IPixelUpscalerParams* params)
    {
        // The fetcher works out its own size, twice the source in mode 1 and three times in mode
        // 5, while the new image is described by info. The two agree only when the chain still
        // holds the source image, so this has to be a chain's first step.
        const LObj::CPtr<CPixelUpscalerImpl> fetcher = new CPixelUpscalerImpl(image.Ptr(), params);
        image = CreateObject<IImageServices>(L"Image.ImageServices")->CreateGrayImage(info, fetcher.Ptr());
        return *this;
    }
    // The edge-directed enlargement on a copy of the parameters set to its mode.
    CChain& EnlargeCopy(const IPixelUpscalerParams* params, int mode)
    {
        // The caller's parameters stay untouched. The copy is needed because the fetcher takes
        // modes 1 and 5 only, while the chains of modes 4, 6 and 7 start from it too. The mode is
        // set after copying, or the copy would overwrite it.
        const LObj::CPtr<IPixelUpscalerParams> copy = CreateObject<IPixelUpscalerParams>(L"Image.PixelUpscalerParams");
        LObj::CopyObject(params, copy.Ptr());
        copy->SetMode(mode);
        return Enlarge(copy.Ptr());
    }
    CChain& Stretch(double factor, int mode)
    {
        image = ApplyStretch(image.Ptr(), factor, mode, nullptr);
        return *this;
    }
    CChain& Gauss(double sigma)
    {
        image = ApplyGaussSmoothing(image.Ptr(), sigma);
        return *this;
    }
    CChain& Median(int radius)
    {
        // The filter writes to a separate pointer, so the chain's image stays valid as its input
        // until the median is done.
        LObj::CPtr<IImage> filtered;
        median.Apply(filtered, image.Ptr(), radius);
        image = filtered;
        return *this;
    }
    // Ends a chain: the bitonal image is returned and not stored, so the chain itself still holds
    // the gray one. The level must lie in 0 .. 255 to survive the cast.
    LObj::CPtr<IImage> Threshold(int threshold)
    {
        return ApplyColorityConversionToRLE(image.Ptr(), static_cast<unsigned char>(threshold));
    }
    LObj::CPtr<IImage> Gray() const { return image; }

private:
    LObj::CPtr<IImage> image;
    const IImageInfo* info;
    CFastMedianFilter median; // one filter serves every median of a chain
};

LObj::CPtr<IImage> RunPipeline(const IImage* image, const IImageInfo* resultInfo, const IPixelUpscalerParams* params)
{
    CChain chain(image, resultInfo);
    // Measured on the enlarged size: at a factor of 4 a longer side of 49 pixels gives 196 and
    // counts as small, while 50 gives 200 and does not.
    const bool small = std::max(resultInfo->GetWidth(), resultInfo->GetHeight()) < 200;
    switch (params->GetMode()) {
    case 1:
    case 5:
        return chain.Enlarge(params).Gray();
    case 3:
        // The stretches of a chain multiply to its overall enlargement, here 5 · 0.4 = 2;
        // smoothing and medians run at the larger size in between. Changing one factor means
        // changing the other.
        return chain.Stretch(5, 1).Gauss(1.1).Median(2).Median(1).Stretch(0.4, 0).Threshold(105);
    case 4:
        return chain.EnlargeCopy(params, 1).Gauss(0.3).Median(1).Threshold(105);
    case 6:
        return chain.EnlargeCopy(params, 5).Gauss(1.1).Median(1).Threshold(105);
    case 7:
        return chain.EnlargeCopy(params, 5).Gauss(0.9).Median(1).Threshold(125);
    case 8:
        return chain.Stretch(6, 1).Gauss(1.5).Median(2).Stretch(0.5, 1).Threshold(100);
    case 9:
        // Both branches enlarge by 4, since 10 · 0.4 = 4; small pages are only filtered at a finer
        // scale. Modes 11 and 13 keep the same balance, the latter with 8 · 0.5.
        return small ? chain.Stretch(10, 1).Gauss(2.3).Median(3).Stretch(0.4, 0).Threshold(110)
                     : chain.Stretch(4, 1).Gauss(1.1).Median(1).Threshold(105);
    case 10:
        return chain.Stretch(4, 1).Gauss(1.1).Median(1).Gauss(1.1).Median(1).Threshold(105);
    case 11:
        return small ? chain.Stretch(10, 1).Gauss(3.5).Median(4).Stretch(0.4, 0).Threshold(105)
                     : chain.Stretch(4, 1).Gauss(1.1).Median(1).Threshold(105);
    case 12:
        return chain.Stretch(4, 1).Gauss(1.5).Median(2).Threshold(100);
    case 13:
        return small ? chain.Stretch(8, 1).Gauss(6.0).Median(6).Stretch(0.5, 0).Threshold(115)
                     : chain.Stretch(4, 1).Gauss(1.3).Median(2).Median(2).Threshold(130);
    default:
        // Mode 2 is accepted by the parameters, but no chain exists for it.
        LObj::GenerateInternalError("pixelupscaler", 242);
        return nullptr;
    }
}

} // namespace

bool CPixelUpscaler::GetResultSize(const CSize& sourceSize, const LObj::IObject* params, CSize& resultSize)
{
    if (params == nullptr) {
        LObj::GenerateInternalError("pixelupscaler", 261);
        return false;
    }
    // Only the mode decides the factor, so Transform can use this method for the size of its
    // result.
    const int factor = GetUpscaleFactor(CheckCast<IPixelUpscalerParams>(params)->GetMode());
    resultSize = CSize(sourceSize.Width * factor, sourceSize.Height * factor);
    return true;
}

void CPixelUpscaler::Transform(LObj::CPtr<IImage>& result, const IImage* image, const LObj::IObject* params,
    ICompoundCoordinatesConverter* converters)
{
    if (image == nullptr) {
        LObj::GenerateInternalError("pixelupscaler", 33);
        return;
    }
    if (params == nullptr) {
        LObj::GenerateInternalError("pixelupscaler", 34);
        return;
    }
    if (image->GetColority() != C_Gray) {
        LObj::GenerateInternalError("pixelupscaler", 36);
        return;
    }
    const IPixelUpscalerParams* typed = CheckCast<IPixelUpscalerParams>(params);
    const int factor = GetUpscaleFactor(typed->GetMode());
    const LObj::CPtr<IImageInfo> info = image->GetImageInfo();
    const CSize size(info->GetWidth(), info->GetHeight());
    // Nothing is scaled, yet the caller's chain still gets an identity entry for this step. The
    // result is the caller's own image.
    if (typed->GetMode() == 0) {
        if (converters != nullptr) {
            converters->Append(CreateIdentityCoordinatesConverter(size).Ptr());
        }
        result = const_cast<IImage*>(image);
        return;
    }
    // Images of fewer than five rows skip the mode's chain and its threshold for a single stretch
    // by the same factor. The stretch receives the converters itself, which is why this return
    // stands before AppendConverter.
    if (size.Height < 5) {
        result = ApplyStretch(image, factor, 1, converters);
        return;
    }
    AppendConverter(converters, this, image, params);
    CSize resultSize;
    GetResultSize(size, params, resultSize);
    const LObj::CPtr<IImageInfoEditor> editor = CreateImageInfoEditor();
    const LObj::CPtr<IImageInfo> resultInfo = editor->CreateEditableCopy(info.Ptr(), false, false);
    editor->SetSize(resultInfo.Ptr(), resultSize.Width, resultSize.Height);
    // In 64 bits and held at the int range: a resolution near the limit times the factor would overflow.
    const auto scaled = [factor](int resolution) {
        return static_cast<int>(std::max<int64_t>(INT_MIN, std::min<int64_t>(INT_MAX, int64_t(resolution) * factor)));
    };
    editor->SetResolution(resultInfo.Ptr(), scaled(info->GetHorizontalResolution()), scaled(info->GetVerticalResolution()));
    // The info outlives the call, as the chain inside needs.
    result = RunPipeline(image, resultInfo.Ptr(), typed);
}

} // namespace Image

TESSEL_REGISTERED_CLASS(CPixelUpscaler)
