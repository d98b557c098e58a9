// The local contrast pixel step: the gains and the pull toward the target brightness in two tables, one product
// and a shift a pixel.
#include "localcontrastcorrection.h"
#include <algorithm>
#include <cmath>
#include "toolset/objectmodel.h"

namespace Image {

int32_t LocalContrastThreshold(int rangeThreshold, int noiseFactor, double noiseSigma)
{
    const double t = rangeThreshold + (noiseFactor * noiseSigma) * 0.1;
    if (std::isnan(t)) {
        return 0;
    }
    if (t >= 2147483647.0) {
        return 2147483647;
    }
    if (t <= -2147483648.0) {
        return -2147483647 - 1;
    }
    return static_cast<int32_t>(t);
}

void BuildLocalContrastGains(int targetRange, int32_t threshold, int64_t gain[256])
{
    const int64_t r = targetRange;
    const int64_t t = threshold;
    for (int64_t d = 0; d < 256; ++d) {
        // d < t holds only for t >= 1, so no division by zero.
        const int64_t v = d < t ? (((d * r) / t - d + t) * d) / t : (d < r ? r : d);
        gain[d] = (v * 256) / std::max<int64_t>(d, 1);
    }
}

void CorrectLocalContrastGray(LObj::CPtr<IImage>& result, const IImage* gray, const IImage* maxEnvelope,
    const IImage* minEnvelope, const IImage* smoothedGray, const ILocalContrastParams* params, double noiseSigma)
{
    const LObj::CPtr<IImageInfo> info = CheckedPointer(gray)->GetImageInfo();
    CheckSameSize(info.Ptr(), maxEnvelope, "localcontrastcorrection", 64);
    CheckSameSize(info.Ptr(), minEnvelope, "localcontrastcorrection", 65);
    CheckSameSize(info.Ptr(), smoothedGray, "localcontrastcorrection", 66);
    CheckedPointer(params);
    const int64_t w = params->GetMeanWeight();
    const int64_t b = params->GetTargetBrightness();
    int64_t gain[256];
    BuildLocalContrastGains(params->GetTargetRange(),
        LocalContrastThreshold(params->GetRangeThreshold(), params->GetNoiseFactor(), noiseSigma), gain);
    // By the smoothed pixel s: (255 - s)(256 - W) + W / 2 + W B, at most about 2^62 in magnitude.
    int64_t mean[256];
    for (int s = 0; s < 256; ++s) {
        mean[s] = (255 - s) * (256 - w) + w / 2 + w * b;
    }
    const int width = info->GetWidth();
    const int height = info->GetHeight();
    const LObj::CPtr<IGrayImageReader> g = GetGrayReader(gray);
    const LObj::CPtr<IGrayImageReader> mx = GetGrayReader(maxEnvelope);
    const LObj::CPtr<IGrayImageReader> mn = GetGrayReader(minEnvelope);
    const LObj::CPtr<IGrayImageReader> sm = GetGrayReader(smoothedGray);
    // Every pixel is written below, so the output needs no copy of the source's pixels.
    LObj::CPtr<IImage> out = CreateObject<IImageServices>(L"Image.ImageServices")->CreateWritableGrayImage(info.Ptr(), 4);
    const LObj::CPtr<IGrayImageWriter> writer = GetGrayWriter(out.Ptr());
    for (int y = 0; y < height; ++y) {
        const uint8_t* gr = reinterpret_cast<const uint8_t*>(g->GetLine(y));
        const uint8_t* hi = reinterpret_cast<const uint8_t*>(mx->GetLine(y));
        const uint8_t* lo = reinterpret_cast<const uint8_t*>(mn->GetLine(y));
        const uint8_t* sr = reinterpret_cast<const uint8_t*>(sm->GetLine(y));
        uint8_t* target = reinterpret_cast<uint8_t*>(writer->GetLineBuffer(y));
        for (int x = 0; x < width; ++x) {
            const int s = sr[x];
            const int range = std::max(0, hi[x] - lo[x]);
            const int64_t value = 255 - ((mean[s] + (s - gr[x]) * gain[range]) >> 8);
            target[x] = static_cast<uint8_t>(std::min<int64_t>(255, std::max<int64_t>(0, value)));
        }
        g->ReleaseLine(y);
        mx->ReleaseLine(y);
        mn->ReleaseLine(y);
        sm->ReleaseLine(y);
        writer->ReleaseLine(y);
    }
    result = out;
}

} // namespace Image
