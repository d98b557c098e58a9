// The shadows/highlights pixel step: the weights times the amounts looked up per mask byte, one product with
// the pixel's brightness or ink and a shift per side.
#include "shadowshighlightscorrection.h"
#include <algorithm>
#include <cstdint>
#include <vector>
#include "shadowshighlightstables.h"
#include "toolset/objectmodel.h"

namespace Image {

void CorrectShadowsHighlightsGray(LObj::CPtr<IImage>& result, const IImage* gray, const IImage* shadowsMask,
    const IImage* highlightsMask, int shadowsToneWidth, int shadowsAmount, int highlightsToneWidth, int highlightsAmount)
{
    const LObj::CPtr<IImageInfo> info = CheckedPointer(gray)->GetImageInfo();
    CheckSameSize(info.Ptr(), shadowsMask, "shadowshighlightscorrection", 39);
    CheckSameSize(info.Ptr(), highlightsMask, "shadowshighlightscorrection", 40);
    std::vector<int32_t> shadowTable, highlightTable;
    BuildShadowsHighlightsTables(shadowsToneWidth, highlightsToneWidth, shadowTable, highlightTable);
    // By mask ink: the weight at the mask's brightness times the amount. 64 bits, as weight 4561 times 255 times
    // an amount above 1846 leaves 31.
    int64_t lift[256];
    int64_t drop[256];
    for (int v = 0; v < 256; ++v) {
        lift[v] = int64_t{ shadowTable[255 - v] } * shadowsAmount;
        drop[v] = int64_t{ highlightTable[255 - v] } * highlightsAmount;
    }
    const int width = info->GetWidth();
    const int height = info->GetHeight();
    const LObj::CPtr<IGrayImageReader> g = GetGrayReader(gray);
    const LObj::CPtr<IGrayImageReader> a = GetGrayReader(shadowsMask);
    const LObj::CPtr<IGrayImageReader> b = GetGrayReader(highlightsMask);
    // Every pixel is written below, so the output needs no copy of the source's pixels.
    LObj::CPtr<IImage> out = CreateObject<IImageServices>(L"Image.ImageServices")->CreateWritableGrayImage(info.Ptr(), 4);
    const LObj::CPtr<IGrayImageWriter> writer = GetGrayWriter(out.Ptr());
    for (int y = 0; y < height; ++y) {
        const uint8_t* gr = reinterpret_cast<const uint8_t*>(g->GetLine(y));
        const uint8_t* ar = reinterpret_cast<const uint8_t*>(a->GetLine(y));
        const uint8_t* br = reinterpret_cast<const uint8_t*>(b->GetLine(y));
        uint8_t* target = reinterpret_cast<uint8_t*>(writer->GetLineBuffer(y));
        for (int x = 0; x < width; ++x) {
            const int64_t v = gr[x];
            const int64_t value = v - ((lift[ar[x]] * (255 - v)) >> 16) + ((drop[br[x]] * v) >> 16);
            target[x] = static_cast<uint8_t>(std::min<int64_t>(255, std::max<int64_t>(0, value)));
        }
        g->ReleaseLine(y);
        a->ReleaseLine(y);
        b->ReleaseLine(y);
        writer->ReleaseLine(y);
    }
    result = out;
}

} // namespace Image
