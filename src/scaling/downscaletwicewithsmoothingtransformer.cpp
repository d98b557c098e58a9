// The smoothed halving transformer. Both passes run along rows; the vertical one on the transposed image.
#include "downscaletwicewithsmoothingtransformer.h"
#include <cmath>
#include "frame/registration.h"

namespace Image {

namespace {

inline int Half(int value) { return static_cast<int>(std::floor(0.5 * value)); }

inline uint8_t EdgeValue(int sum) { return static_cast<uint8_t>(std::min(255, (sum * 274) >> 12)); }

template <int C> void RowPass(const uint8_t* s, int sw, uint8_t* d, int dw)
{
    for (int ch = 0; ch < C; ++ch) {
        d[ch] = EdgeValue(4 * s[ch] + 6 * s[C + ch] + 4 * s[2 * C + ch] + s[3 * C + ch]);
        const uint8_t* t = s + (sw - 4) * C + ch;
        d[(dw - 1) * C + ch] = EdgeValue(t[0] + 4 * t[C] + 6 * t[2 * C] + 4 * t[3 * C]);
    }
    for (int k = 1; k <= dw - 2; ++k) {
        const uint8_t* w = s + (2 * k - 2) * C;
        uint8_t* out = d + k * C;
        for (int ch = 0; ch < C; ++ch) {
            out[ch] = static_cast<uint8_t>(
                (w[ch] + 4 * w[C + ch] + 6 * w[2 * C + ch] + 4 * w[3 * C + ch] + w[4 * C + ch]) >> 4);
        }
    }
}

template <class TReader, class TWriter, class TColor> void PassRows(const IImage* source, IImage* target)
{
    const LObj::CPtr<IImageInfo> sourceInfo = source->GetImageInfo();
    const LObj::CPtr<IImageInfo> targetInfo = target->GetImageInfo();
    const int sw = sourceInfo->GetWidth();
    const int dw = targetInfo->GetWidth();
    const int height = sourceInfo->GetHeight();
    if (dw < 5) {
        LObj::GenerateInternalError("downscaletwicewithsmoothingtransformer", 109);
        return;
    }
    if (dw != sw / 2 || height != targetInfo->GetHeight()) {
        LObj::GenerateInternalError("downscaletwicewithsmoothingtransformer", 111);
        return;
    }
    LObj::CPtr<TReader> reader;
    GetImageReader(source, reader);
    LObj::CPtr<TWriter> writer;
    GetImageWriter(target, writer);
    const int channels = static_cast<int>(sizeof(TColor));
    for (int y = 0; y < height; ++y) {
        const uint8_t* s = reinterpret_cast<const uint8_t*>(reader->GetLine(y));
        DownscaleRowTwice(s, sw, reinterpret_cast<uint8_t*>(writer->GetLineBuffer(y)), dw, channels);
        reader->ReleaseLine(y);
        writer->ReleaseLine(y);
    }
}

LObj::CPtr<IImage> CreateWritable(IImageServices* services, int colority, const IImageInfo* info)
{
    if (colority == C_Gray) {
        return services->CreateWritableGrayImage(info, 4);
    }
    if (colority == C_RGB) {
        return services->CreateWritableRGBImage(info, 4);
    }
    LObj::GenerateInternalError("downscaletwicewithsmoothingtransformer", 190);
    return nullptr;
}

void PassRows(int colority, const IImage* source, IImage* target)
{
    if (colority == C_Gray) {
        PassRows<IGrayImageReader, IGrayImageWriter, CGrayColor>(source, target);
    } else {
        PassRows<IRGBImageReader, IRGBImageWriter, CRGBColor>(source, target);
    }
}

} // namespace

void DownscaleRowTwice(const uint8_t* s, int sw, uint8_t* d, int dw, int channels)
{
    if (channels == 1) {
        RowPass<1>(s, sw, d, dw);
    } else {
        RowPass<3>(s, sw, d, dw);
    }
}

bool CDownscaleTwiceWithSmoothingTransformer::GetResultSize(const CSize& sourceSize, const LObj::IObject* /*params*/,
    CSize& resultSize)
{
    resultSize = CSize(Half(sourceSize.Width), Half(sourceSize.Height));
    return true;
}

void CDownscaleTwiceWithSmoothingTransformer::Transform(LObj::CPtr<IImage>& result, const IImage* image,
    const LObj::IObject* params, ICompoundCoordinatesConverter* converters)
{
    if (image == nullptr) {
        LObj::GenerateInternalError("downscaletwicewithsmoothingtransformer", 25);
        return;
    }
    // The chain gets the scaling even when the image comes back unchanged.
    AppendConverter(converters, this, image, params);
    const int colority = image->GetColority();
    if (colority == C_BW) {
        result = const_cast<IImage*>(image);
        return;
    }
    if (params != nullptr) {
        LObj::GenerateInternalError("downscaletwicewithsmoothingtransformer", 36);
        return;
    }
    const LObj::CPtr<IImageInfo> info = image->GetImageInfo();
    const int hw = Half(info->GetWidth()), hh = Half(info->GetHeight());
    const int hxr = Half(info->GetHorizontalResolution()), hyr = Half(info->GetVerticalResolution());
    const LObj::CPtr<IImageServices> services = CreateObject<IImageServices>(L"Image.ImageServices");
    const LObj::CPtr<IImageInfoEditor> editor = CreateImageInfoEditor();
    const LObj::CPtr<IImageInfo> passInfo = editor->CreateEditableCopy(info.Ptr(), true, false);
    editor->SetWidth(passInfo.Ptr(), hw);
    editor->SetHorizontalResolution(passInfo.Ptr(), hxr);
    const LObj::CPtr<IImage> across = CreateWritable(services.Ptr(), colority, passInfo.Ptr());
    PassRows(colority, image, across.Ptr());
    const LObj::CPtr<IImage> turned = ApplyTransposition(across.Ptr());
    editor->SetSize(passInfo.Ptr(), hh, hw);
    editor->SetResolution(passInfo.Ptr(), hyr, hxr);
    const LObj::CPtr<IImage> down = CreateWritable(services.Ptr(), colority, passInfo.Ptr());
    PassRows(colority, turned.Ptr(), down.Ptr());
    result = ApplyTransposition(down.Ptr());
}

} // namespace Image

TESSEL_REGISTERED_CLASS(CDownscaleTwiceWithSmoothingTransformer)
