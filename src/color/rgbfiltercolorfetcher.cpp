// The neighbourhood filter-colour fetcher.
#include "rgbfiltercolorfetcher.h"
#include <cstring>

namespace Image {

namespace {

// Whether a mean colour is of the filter colour and coloured enough to whiten.
bool IsFilterColour(const CRGBColor& mean, int colorIndex, uint8_t hsl[3])
{
    // The converter reads the colour's three bytes in memory order. hsl is filled whether or not
    // the tests pass, and DecideBackgroundPixel relies on that.
    ConvertRGBToHSL(reinterpret_cast<const uint8_t*>(&mean), hsl);
    return PassesHueWindow(hsl[0], colorIndex) && FilterChroma(hsl[1], hsl[2]) > 8;
}

// The weight must not be zero, so both callers raise their internal error first. The division
// drops the fraction: a sum of 500 over a weight of 3 gives 166.
CRGBColor MeanColour(const int64_t sums[3], int64_t weight)
{
    uint8_t bytes[3];
    for (int c = 0; c < 3; ++c) {
        bytes[c] = static_cast<uint8_t>(std::min<int64_t>(std::max<int64_t>(sums[c] / weight, 0), 255));
    }
    return CRGBColor{bytes[0], bytes[1], bytes[2]};
}

} // namespace

// Both images go through CheckedFilterImage in the initialiser list, before the body asks the mask
// for its size.
CRGBFilterColorFetcher::CRGBFilterColorFetcher(const IImage* colorImage, const IImage* mask, const IRegion* region,
    int colorIndex)
    : CFilterColorFetcherBase(CheckedFilterImage(colorImage, C_RGB, "rgbfiltercolorfetcher", 33), region),
      colorReader(GetRGBReader(colorImage)),
      maskReader(GetRLEReader(CheckedFilterImage(mask, C_BW, "rgbfiltercolorfetcher", 34))), colorIndex(colorIndex)
{
    // A mask of another size would be read outside its rows.
    const LObj::CPtr<IImageInfo> info = mask->GetImageInfo();
    if (info->GetWidth() != width || info->GetHeight() != height) {
        LObj::GenerateInternalError("rgbfiltercolorfetcher", 35);
    }
    // These buffers are allocated once and rewritten by each Fetch, so one object cannot serve two
    // fetches at the same time.
    for (std::vector<int16_t>& line : whiteLines) {
        line.resize(regionRuns.size());
    }
    blackInRegion.resize(regionRuns.size());
}

// Runs are start and end pairs with the end left out: a run 2, 9 in a window 4, 11 adds pixels 4
// to 8.
CRGBColor CRGBFilterColorFetcher::CalculateBackgroundMeanColor(const CRGBColor* const* rows,
    const int16_t* const* whiteLines, int count, int x0, int x1) const
{
    int64_t sums[3] = { 0, 0, 0 };
    int64_t n = 0;
    for (int r = 0; r < count; ++r) {
        for (const int16_t* run = whiteLines[r]; run[0] != RLE_END && run[0] < x1; run += 2) {
            const uint8_t* p = reinterpret_cast<const uint8_t*>(rows[r]);
            for (int x = std::max<int>(run[0], x0); x < std::min<int>(run[1], x1); ++x) {
                sums[0] += p[3 * x], sums[1] += p[3 * x + 1], sums[2] += p[3 * x + 2];
                ++n;
            }
        }
    }
    // Fetch asks for this mean only at a pixel that is white in the mask and lies in its own
    // window, so n is at least 1 there.
    if (n == 0) {
        LObj::GenerateInternalError("rgbfiltercolorfetcher", 72);
    }
    return MeanColour(sums, n);
}

CRGBColor CRGBFilterColorFetcher::CalculateForegroundMeanColor(const CRGBColor* const* rows,
    const int16_t* const* blackLines, int count, int x0, int x1, int lightness) const
{
    int64_t sums[3] = { 0, 0, 0 };
    int64_t weight = 0;
    for (int r = 0; r < count; ++r) {
        for (const int16_t* run = blackLines[r]; run[0] != RLE_END && run[0] < x1; run += 2) {
            for (int x = std::max<int>(run[0], x0); x < std::min<int>(run[1], x1); ++x) {
                const uint8_t* p = reinterpret_cast<const uint8_t*>(rows[r] + x);
                // With a centre lightness of 100, a byte of 40 from a darker pixel and 120 from a
                // lighter one give (3 * 40 + 120) / 4 = 60, where a plain mean gives 80. The
                // centre counts once, not being darker than itself.
                const int w = PixelLightness(rows[r][x]) < lightness ? 3 : 1;
                sums[0] += w * p[0], sums[1] += w * p[1], sums[2] += w * p[2];
                weight += w;
            }
        }
    }
    if (weight == 0) {
        LObj::GenerateInternalError("rgbfiltercolorfetcher", 93);
    }
    return MeanColour(sums, weight);
}

bool CRGBFilterColorFetcher::DecideBackgroundPixel(const CRGBColor& mean) const
{
    uint8_t hsl[3];
    // Kept as a statement of its own because it fills hsl, which the lightness test in the next
    // line reads.
    const bool coloured = IsFilterColour(mean, colorIndex, hsl);
    return hsl[2] >= 200 || coloured;
}

void CRGBFilterColorFetcher::Fetch(int y, IRGBImageWriter* writer)
{
    CheckRow(y, "rgbfiltercolorfetcher", 27);
    // In a tall image row 0 uses rows 0 to 3 and row 10 uses rows 7 to 13, so the current row sits
    // at index y - top, here 0 and 3.
    const int top = std::max(y - 3, 0), bottom = std::min(height, y + 4), count = bottom - top;
    const CRGBColor* rows[7];
    const int16_t* blackLines[7];
    const int16_t* white[7];
    for (int r = 0; r < count; ++r) {
        rows[r] = colorReader->GetLine(top + r);
        blackLines[r] = maskReader->GetLine(top + r);
        RLELineInvert(blackLines[r], whiteLines[r].data(), width);
        white[r] = whiteLines[r].data();
    }
    const CRGBColor* from = rows[y - top];
    CRGBColor* out = CheckedPointer(writer)->GetLineBuffer(y);
    // Pixels that are not whitened keep this copy. The means are read from the source rows, not
    // from out, so a whitened pixel does not alter its neighbours' means.
    std::memcpy(out, from, sizeof(CRGBColor) * static_cast<size_t>(width));
    const int16_t* runs = RegionRuns(y);
    RLELineIntersection(runs, blackLines[y - top], blackInRegion.data());
    const CRGBColor whitePixel = CRGBColor{255, 255, 255};
    const int16_t* black = blackInRegion.data();
    for (; runs[0] != RLE_END; runs += 2) {
        for (int x = runs[0]; x < runs[1]; ++x) {
            // x only rises through the region's runs, so black moves forward and never has to
            // start again within the row.
            while (black[0] != RLE_END && black[1] <= x) {
                black += 2;
            }
            const int x0 = std::max(x - 3, 0), x1 = std::min(width, x + 4);
            uint8_t hsl[3];
            if (black[0] != RLE_END && black[0] <= x) {
                const CRGBColor mean = CalculateForegroundMeanColor(rows, blackLines, count, x0, x1, PixelLightness(from[x]));
                if (IsFilterColour(mean, colorIndex, hsl)) {
                    out[x] = whitePixel;
                }
            } else if (DecideBackgroundPixel(CalculateBackgroundMeanColor(rows, white, count, x0, x1))) {
                out[x] = whitePixel;
            }
        }
    }
    for (int r = 0; r < count; ++r) {
        maskReader->ReleaseLine(top + r);
        colorReader->ReleaseLine(top + r);
    }
    writer->ReleaseLine(y);
}

} // namespace Image
