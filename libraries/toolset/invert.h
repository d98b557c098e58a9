// The region inversion fetcher of gray and RGB images: bytes under the region's runs become
// 255 - x, the rest of each row is copied.
#pragma once
#include "toolset/invertrow.h"
#include "toolset/simpletransformationbase.h"

namespace Image {

template <class TColor>
class CInvert : public CPixelTraits<TColor>::Fetcher, public CSimpleTransformationBase {
public:
    // Keeps its own clone of the region, which must lie inside the image.
    CInvert(const IImage* source, const IRegion* region) : CSimpleTransformationBase(source)
    {
        this->region = CheckedPointer(region)->Clone();
        rowsPerStrip = CPixelTraits<TColor>::StripRows(width);
        if (!LObj::CRect(0, 0, width, height).IncludesRect(this->region->GetBoundingRect())) {
            LObj::GenerateInternalError("invert", 26);
        }
    }

    void Fetch(int row, typename CPixelTraits<TColor>::Writer* writer) override
    {
        FetchStrip(row, writer, "invert", 33, [this](const TColor* source, TColor* out, int y) {
            InvertRowInRegion(reinterpret_cast<const uint8_t*>(source), region->GetLine(y),
                reinterpret_cast<uint8_t*>(out), width, static_cast<int>(sizeof(TColor)));
        });
    }

private:
    LObj::CPtr<IRegion> region;
};

typedef CInvert<CGrayColor> CInvertGray;
typedef CInvert<CRGBColor> CInvertRGB;

} // namespace Image
