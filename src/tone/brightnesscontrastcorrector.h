// The brightness and contrast row fetcher, one row a fetch, gray (ink density, turned to brightness and back)
// and RGB (each byte alike). The five curves depend only on the byte, so they are folded into one table when
// the fetcher is built: brightness, exposure, highlights and shadows add their changes at the same input,
// contrast follows on their sum.
#pragma once
#include <cstdint>
#include "ibrightnesscontrastcorrectionparams.h"
#include "toolset/simpletransformationbase.h"

namespace Image {

// The settings in table order: brightness, contrast, exposure, highlights, shadows.
enum { BC_Brightness, BC_Contrast, BC_Exposure, BC_Highlights, BC_Shadows, BC_Count };

// Entry i of each table = curve(i) - i for its setting (each in -100..100).
void BuildBrightnessContrastCurves(const int settings[BC_Count], int32_t offsets[BC_Count][256]);
// Entry b = the result brightness of brightness b through the five offset tables.
void FoldBrightnessContrastCurves(const int32_t offsets[BC_Count][256], uint8_t table[256]);

template <class TColor>
class CBrightnessContrastCorrector : public CPixelTraits<TColor>::Fetcher, public CSimpleTransformationBase {
public:
    CBrightnessContrastCorrector(const IImage* image, const IBrightnessContrastCorrectionParams* params);

    // Writes row only.
    void Fetch(int row, typename CPixelTraits<TColor>::Writer* writer) override;

private:
    LObj::CPtr<typename CPixelTraits<TColor>::Reader> reader;
    // By the stored byte: brightness for RGB, ink density for gray.
    uint8_t table[256];
};

typedef CBrightnessContrastCorrector<CGrayColor> CGrayBrightnessContrastCorrector;
typedef CBrightnessContrastCorrector<CRGBColor> CRGBBrightnessContrastCorrector;

extern template class CBrightnessContrastCorrector<CGrayColor>;
extern template class CBrightnessContrastCorrector<CRGBColor>;

} // namespace Image
