// The steps of multiscale local contrast. Per pixel only table reads, products and shifts: the level curve, the
// corrected gray value of every level and gray pair, the detail gains and the neutral blend weights are tables
// built once per call.
#include "multiscalecontrast.h"
#include <algorithm>
#include <climits>
#include <cmath>
#include <vector>
#include "shadowshighlightstables.h"
#include "toolset/objectmodel.h"

namespace Image {

namespace {

// Supplies the arithmetic of multiscale local contrast in three steps run in order. The colour
// balance rewrites a copy of the source through one curve per channel, or reports that a channel
// is too narrow to balance. The gray step combines a gray image, its smoothed form and its level
// image into a corrected gray image, and the last step carries that change back into the colours.
// Nothing is kept between calls, and the gray pixels hold ink, 255 minus brightness.
const char* const File = "multiscalecontrast";

uint8_t ClampByte(int64_t v)
{
    return static_cast<uint8_t>(std::min<int64_t>(255, std::max<int64_t>(0, v)));
}

// The weights add up to 32768, so the shift by 15 divides by their sum and 16384 rounds to
// nearest; (90, 90, 90) gives 90.
int Luminance(int r, int g, int b)
{
    return (9798 * r + 19235 * g + 3735 * b + 16384) >> 15;
}

// Images read together row by row must have one size.
void CheckSameSize(const IImage* a, const IImage* b, int line)
{
    const LObj::CPtr<IImageInfo> ai = CheckedPointer(a)->GetImageInfo();
    const LObj::CPtr<IImageInfo> bi = CheckedPointer(b)->GetImageInfo();
    if (ai->GetWidth() != bi->GetWidth() || ai->GetHeight() != bi->GetHeight()) {
        LObj::GenerateInternalError(File, line);
    }
}

// The level value of a level pixel r: 255 - ((((r k + q 256) >> 8) q) >> 8), q = 255 - r, k = 256 - compression.
int LevelValue(int r, int compression)
{
    // With compression 40, k is 216: r = 128 gives q = 127, (27648 + 32512) >> 8 = 235, (235 *
    // 127) >> 8 = 116 and a level value of 139.
    const int k = 256 - compression;
    const int q = 255 - r;
    return 255 - ((((r * k + q * 256) >> 8) * q) >> 8);
}

// Casting a double outside the int32 range is undefined behaviour, so both ends are caught before
// the cast; NaN differs from itself and gives 0.
int32_t SaturatedInt(double v)
{
    if (!(v == v)) {
        return 0;
    }
    return v >= double(INT32_MAX) ? INT32_MAX : v <= double(INT32_MIN) ? INT32_MIN : static_cast<int32_t>(v);
}

} // namespace

void FindHistogramBounds(const int32_t histogram[256], int& low, int& high)
{
    // Bin 255 is left out of the total but counted by the scan from the top, so pixels at 255 can
    // set high without raising the threshold. With 10000 pixels below 255 the threshold is 10, and
    // a bound needs a running count of 11. An empty histogram gives 0 and 255.
    int64_t total = 0;
    for (int i = 0; i < 255; ++i) {
        total += histogram[i];
    }
    const int64_t threshold = static_cast<int64_t>(static_cast<double>(total) * 0.001);
    low = 0;
    int64_t sum = 0;
    for (int i = 0; i <= 254; ++i) {
        sum += histogram[i];
        if (sum > threshold) {
            low = i;
            break;
        }
    }
    high = 255;
    sum = 0;
    for (int i = 255; i >= 1; --i) {
        sum += histogram[i];
        if (sum > threshold) {
            high = i;
            break;
        }
    }
    if (high < low) {
        LObj::GenerateInternalError(File, 78);
    }
    // BalanceColors divides by high - low, which must not be 0; low is at most 254, so high stays
    // within 255.
    if (high == low) {
        high = low + 1;
    }
}

int HistogramMean(const int32_t histogram[256])
{
    int64_t count = 0;
    int64_t sum = 0;
    for (int i = 0; i < 256; ++i) {
        count += histogram[i];
        sum += int64_t(i) * histogram[i];
    }
    if (count == 0) {
        return 0;
    }
    return static_cast<int>(std::min<int64_t>(255, std::max<int64_t>(0, (sum + count / 2) / count)));
}

void BalanceColors(const IImage* source, IImage* copy, int& colority)
{
    int32_t histograms[3][256]; // red, green, blue
    CreateObject<IImageTransformationServices>(L"Image.ImageTransformationServices")
        ->CalculateChannelHistograms(source, histograms[0], histograms[1], histograms[2]);
    int low[3], high[3];
    for (int c = 0; c < 3; ++c) {
        FindHistogramBounds(histograms[c], low[c], high[c]);
    }
    for (int c = 0; c < 3; ++c) {
        // This runs before the first write, so on return the copy still holds what the caller put
        // there, and colority alone tells the caller to go on in gray.
        if (high[c] - low[c] <= 50) {
            colority = C_Gray;
            return;
        }
    }
    const int yLow = Luminance(low[0], low[1], low[2]);
    const int dY = Luminance(high[0], high[1], high[2]) - yLow;
    // Each channel's range stretched onto the luminance's, its mean then brought to the common mean.
    int stretched[3][256];
    int mean[3];
    for (int c = 0; c < 3; ++c) {
        int32_t bins[256] = {};
        for (int i = 0; i < 256; ++i) {
            // Kept unclamped, as levels beyond the bounds can land outside 0 ... 255; the bin
            // index and the finished curve are clamped instead. With low 50, high 150, yLow 40 and
            // dY 120, level 100 becomes 40 + 50 * 120 / 100 = 100.
            stretched[c][i] = yLow + ((i - low[c]) * dY) / (high[c] - low[c]);
            bins[std::min(255, std::max(0, stretched[c][i]))] += histograms[c][i];
        }
        // A mean of 0 or 255 would make one of the curve's divisors, mean or 255 - mean, zero.
        mean[c] = std::min(254, std::max(1, HistogramMean(bins)));
    }
    const int yMean = Luminance(mean[0], mean[1], mean[2]);
    uint8_t curves[3][256];
    for (int c = 0; c < 3; ++c) {
        for (int i = 0; i < 256; ++i) {
            const int v = stretched[c][i];
            // Two straight pieces meet at the channel's mean, with 0 and 255 fixed. For mean 100
            // and yMean 120, v = 50 gives 60, v = 100 gives 120 and v = 200 gives 255 - 135 * 55 /
            // 155 = 208.
            const int entry = v < mean[c] ? yMean * v / mean[c] : 255 - (255 - yMean) * (255 - v) / (255 - mean[c]);
            curves[c][i] = ClampByte(entry);
        }
    }
    CheckSameSize(source, copy, 126);
    const LObj::CPtr<IImageInfo> info = source->GetImageInfo();
    const int width = info->GetWidth();
    const int height = info->GetHeight();
    const LObj::CPtr<IRGBImageReader> reader = GetRGBReader(source);
    const LObj::CPtr<IRGBImageWriter> writer = GetRGBWriter(copy);
    for (int y = 0; y < height; ++y) {
        const CRGBColor* in = reader->GetLine(y);
        CRGBColor* out = writer->GetLineBuffer(y);
        for (int x = 0; x < width; ++x) {
            out[x].Blue = curves[2][in[x].Blue];
            out[x].Green = curves[1][in[x].Green];
            out[x].Red = curves[0][in[x].Red];
        }
        reader->ReleaseLine(y);
        writer->ReleaseLine(y);
    }
}

bool IsLevelCompressionInRange(int compression)
{
    // Both ends are tight: at -308 a level pixel of 20 gives -1, and at 258 one of 254 gives 256,
    // either of which would index the weight tables out of bounds.
    return compression >= -307 && compression <= 257;
}

void ApplyMultiscaleContrastGray(LObj::CPtr<IImage>& result, const IImage* smoothedGray, const IImage* levelImage,
    const IImage* gray, const IMultiscaleLocalContrastParams* params)
{
    CheckSameSize(gray, smoothedGray, 160);
    CheckSameSize(gray, levelImage, 161);
    CheckedPointer(params);
    const int compression = params->GetLevelCompression();
    if (!IsLevelCompressionInRange(compression)) {
        LObj::GenerateInternalError(File, 165); // the level curve would leave 0 ... 255
    }
    const int64_t amount = params->GetToneAmount();
    const double gain = params->GetDetailGain();
    std::vector<int32_t> shadows, highlights;
    BuildShadowsHighlightsTables(params->GetToneWidth(), params->GetToneWidth(), shadows, highlights);
    // Per level pixel r its level value, and per (r, g) the gray value with both corrections of that level.
    int level[256];
    std::vector<int64_t> tone(256 * 256);
    for (int r = 0; r < 256; ++r) {
        level[r] = LevelValue(r, compression);
        const int64_t lift = shadows[level[r]] * amount;
        const int64_t drop = highlights[level[r]] * amount;
        for (int v = 0; v < 256; ++v) {
            // Lift acts in proportion to the pixel's ink and drop to its distance from 255, so
            // lift leaves 0 unmoved and drop leaves 255 unmoved. With lift 32768 and drop 0, v =
            // 100 becomes 150.
            tone[r * 256 + v] = v + ((lift * v) >> 16) - ((drop * (255 - v)) >> 16);
        }
    }
    int32_t detailTable[511];
    for (int d = -255; d <= 255; ++d) {
        // The gain is in tenths and the fraction is cut toward zero: at gain 35, d = 10 gives 35
        // and d = -3 gives -10.
        detailTable[d + 255] = SaturatedInt(std::trunc(d * gain * 0.1));
    }
    const int32_t* detail = detailTable + 255;
    // A copy of the gray image in which every pixel is written: made with its info, its pixels not copied.
    const LObj::CPtr<IImageInfo> info = gray->GetImageInfo();
    result = CreateObject<IImageServices>(L"Image.ImageServices")->CreateWritableGrayImage(info.Ptr(), 4);
    const int width = info->GetWidth();
    const int height = info->GetHeight();
    const LObj::CPtr<IGrayImageReader> grays = GetGrayReader(gray);
    const LObj::CPtr<IGrayImageReader> smooths = GetGrayReader(smoothedGray);
    const LObj::CPtr<IGrayImageReader> levels = GetGrayReader(levelImage);
    const LObj::CPtr<IGrayImageWriter> writer = GetGrayWriter(result.Ptr());
    for (int y = 0; y < height; ++y) {
        const uint8_t* g = reinterpret_cast<const uint8_t*>(grays->GetLine(y));
        const uint8_t* s = reinterpret_cast<const uint8_t*>(smooths->GetLine(y));
        const uint8_t* r = reinterpret_cast<const uint8_t*>(levels->GetLine(y));
        uint8_t* out = reinterpret_cast<uint8_t*>(writer->GetLineBuffer(y));
        for (int x = 0; x < width; ++x) {
            // The detail is measured from the curved level value, not from the raw level pixel.
            out[x] = ClampByte(tone[r[x] * 256 + g[x]] + detail[s[x] - level[r[x]]]);
        }
        grays->ReleaseLine(y);
        smooths->ReleaseLine(y);
        levels->ReleaseLine(y);
        writer->ReleaseLine(y);
    }
}

void TransferContrastToRGB(LObj::CPtr<IImage>& result, const IImage* rgbCopy, const IImage* processedGray,
    const IImage* gray, int neutralChroma)
{
    CheckSameSize(rgbCopy, processedGray, 209);
    CheckSameSize(rgbCopy, gray, 210);
    const int64_t n = neutralChroma;
    const int64_t half = n / 2;
    int64_t inverse[256];
    for (int j = 0; j < 256; ++j) {
        // The reciprocal of brightness + 1, scaled by 65536, as 255 - j is the brightness; the
        // divisor runs from 256 down to 1.
        inverse[j] = 65536 / (256 - j);
    }
    // The weight of the scaled colour against neutral, for the chromas between half and n; 256 (the colour alone)
    // from n on.
    int64_t blend[256];
    for (int chroma = 0; chroma < 256; ++chroma) {
        // For n = 35, half is 17 and the weight rises from 7 at chroma 18 to 241 at 34. With n
        // zero or negative the condition fails for each chroma, so the division by n is not
        // reached.
        blend[chroma] = chroma > half && chroma < n ? (chroma * 512 - n * 256) / n : 256;
    }
    const LObj::CPtr<IImageInfo> info = rgbCopy->GetImageInfo();
    result = CreateObject<IImageServices>(L"Image.ImageServices")->CreateWritableRGBImage(info.Ptr(), 4);
    const int width = info->GetWidth();
    const int height = info->GetHeight();
    const LObj::CPtr<IRGBImageReader> colours = GetRGBReader(rgbCopy);
    const LObj::CPtr<IGrayImageReader> processed = GetGrayReader(processedGray);
    const LObj::CPtr<IGrayImageReader> grays = GetGrayReader(gray);
    const LObj::CPtr<IRGBImageWriter> writer = GetRGBWriter(result.Ptr());
    for (int y = 0; y < height; ++y) {
        const CRGBColor* c = colours->GetLine(y);
        const uint8_t* m = reinterpret_cast<const uint8_t*>(processed->GetLine(y));
        const uint8_t* g = reinterpret_cast<const uint8_t*>(grays->GetLine(y));
        CRGBColor* out = writer->GetLineBuffer(y);
        for (int x = 0; x < width; ++x) {
            const int b = c[x].Blue, gr = c[x].Green, r = c[x].Red;
            const int chroma = std::max(std::max(b, gr), r) - std::min(std::min(b, gr), r);
            const int brightness = 255 - m[x];
            if (chroma <= half) {
                out[x].Blue = out[x].Green = out[x].Red = static_cast<uint8_t>(brightness);
                continue;
            }
            // Taking the chroma as a floor keeps a strongly coloured pixel from being scaled down
            // as far as a low brightness alone would.
            const int64_t t = std::max(brightness, chroma);
            // A factor scaled by 65536: the brightness ratio mixed with 1 by chroma, so vivid
            // colours change less. For (150, 100, 50) with old brightness 100 and new brightness
            // 150, inverse is 648 and f is 84831, about 1.29; at full blend weight the result is
            // (194, 129, 64).
            const int64_t f = (t * inverse[g[x]] * (256 - chroma) + int64_t(chroma) * 65536) >> 8;
            const int64_t w = blend[chroma];
            const auto channel = [&](int v) {
                const int64_t scaled = std::min<int64_t>((v * f) >> 16, 255);
                return static_cast<uint8_t>((scaled * w + brightness * (256 - w)) >> 8);
            };
            out[x].Blue = channel(b);
            out[x].Green = channel(gr);
            out[x].Red = channel(r);
        }
        colours->ReleaseLine(y);
        processed->ReleaseLine(y);
        grays->ReleaseLine(y);
        writer->ReleaseLine(y);
    }
}

} // namespace Image
