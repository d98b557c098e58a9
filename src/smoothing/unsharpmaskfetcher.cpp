// The unsharp mask's fetcher.
#include "unsharpmaskfetcher.h"
#include <cmath>
#include "common/runbyname.h"

namespace Image {

// Sharpens an image strip by strip against a blurred copy of it. The constructor makes that copy
// and notes the size; Fetch finds the strip holding the requested row and passes its rows to
// UnsharpRow. UnsharpRow sees plain bytes, so gray and interleaved RGB differ just in the number
// of samples.
void UnsharpRow(const uint8_t* source, const uint8_t* blurred, uint8_t* out, int samples, float amount, int threshold)
{
    for (int i = 0; i < samples; ++i) {
        float d = static_cast<float>(source[i] - blurred[i]);
        // At threshold 10 a difference of 4 is dropped, since 8 < 10, while 5 is kept.
        if (2 * std::fabs(d) < static_cast<float>(threshold)) {
            d = 0;
        }
        const float v = static_cast<float>(source[i]) + d * amount;
        // An infinite or NaN amount ends here; converting such a result to a byte would be
        // undefined.
        if (!std::isfinite(v)) {
            out[i] = source[i];
            continue;
        }
        out[i] = static_cast<uint8_t>(v < 0 ? 0.0f : v > 255 ? 255.0f : v);
    }
}

template <class TColor>
CUnsharpMaskFetcher<TColor>::CUnsharpMaskFetcher(const IImage* source, const IUnsharpMaskParams* unsharp)
    : sourceImage(source), params(unsharp)
{
    // After this return height is still 0, so Fetch refuses any row.
    if (source == nullptr || unsharp == nullptr) {
        LObj::GenerateInternalError("unsharpmaskfetcher", 28);
        return;
    }
    blurredImage = ApplyGaussSmoothing(source, unsharp->GetSigma());
    const LObj::CPtr<IImageInfo> info = source->GetImageInfo();
    width = info->GetWidth();
    height = info->GetHeight();
    rowsPerStrip = CPixelTraits<TColor>::StripRows(width);
}

template <class TColor> void CUnsharpMaskFetcher<TColor>::Fetch(int y, typename CPixelTraits<TColor>::Writer* writer)
{
    if (y < 0 || y >= height) {
        LObj::GenerateInternalError("unsharpmaskfetcher", 55);
        return;
    }
    CheckedPointer(writer);
    // Rounds down to the strip's first row: with 16 rows a strip, y = 37 fills rows 32 to 47, or
    // fewer at the image's end.
    const int first = y / rowsPerStrip * rowsPerStrip;
    const int end = std::min(height, first + rowsPerStrip);
    LObj::CPtr<typename CPixelTraits<TColor>::Reader> sourceReader, blurredReader;
    GetImageReader(sourceImage.Ptr(), sourceReader);
    GetImageReader(blurredImage.Ptr(), blurredReader);
    // Read at every fetch: a change after Transform shows in the strips fetched after it.
    const float amount = static_cast<float>(params->GetAmount());
    const int threshold = params->GetThreshold();
    const int samples = CPixelTraits<TColor>::Channels * width;
    for (int r = first; r < end; ++r) {
        UnsharpRow(reinterpret_cast<const uint8_t*>(sourceReader->GetLine(r)),
            reinterpret_cast<const uint8_t*>(blurredReader->GetLine(r)), reinterpret_cast<uint8_t*>(writer->GetLineBuffer(r)),
            samples, amount, threshold);
        sourceReader->ReleaseLine(r);
        blurredReader->ReleaseLine(r);
        writer->ReleaseLine(r);
    }
}

// The header declares these two extern and the member bodies are here, so another colour type
// needs its own line.
template class CUnsharpMaskFetcher<CGrayColor>;
template class CUnsharpMaskFetcher<CRGBColor>;

} // namespace Image
