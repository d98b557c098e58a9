// One colour filtration run over an RGB image inside a region: smoothing by lightness, the HSL image, the
// lightness stretch and the colour pre-filter (mode 2 stops there), the neighbourhood filter (mode 0 stops
// there), and otherwise the dark marks on white. Every step but the smoothing is a lazy image.
#pragma once
#include "icolorfiltrationparams.h"
#include "toolset/objectmodel.h"

namespace Image {

class CColorFilter {
public:
    // The image given and RGB, the region given, the colour index not 4; else internal errors.
    CColorFilter(const IImage* image, const IRegion* region, int colorIndex, int mode);

    void Run(LObj::CPtr<IImage>& result);

    // A: inside the region each pixel the mean of its 9 x 9 window's pixels of a lightness within 10 of its own.
    LObj::CPtr<IImage> SmoothByLightness(const IImage* image) const;
    LObj::CPtr<IImage> CreateHSLImage(const IImage* image) const;
    // The lightness of colour c's pixels stretched to 0..255 (4: every hue).
    LObj::CPtr<IImage> StretchLightness(const IImage* colorImage, const IImage* hslImage, int c) const;
    void BuildPreFilterTable(const IImage* colorImage, const IImage* hslImage, double table[256]) const;
    LObj::CPtr<IImage> PreFilterColor(const IImage* colorImage, const IImage* hslImage) const;
    LObj::CPtr<IImage> FilterColor(const IImage* image) const;
    LObj::CPtr<IImage> ExtractDarkMarks(const IImage* colorImage, const IImage* marks) const;
    // The lightness threshold of the dark marks from the clusters of the histogram h.
    static int ChooseDarkMarkThreshold(const int histogram[256], int n);

private:
    LObj::CPtr<const IImage> image;
    LObj::CPtr<const IRegion> region;
    int colorIndex;
    int mode;
};

// The image with the pixels inside the paint regions that are black in the replacement image painted in the
// regions' colours, by "Image.BWPixelReplacementTransformer" (mode 0).
void ApplyBWPixelReplacement(LObj::CPtr<IImage>& result, const IImage* image, const IImage* replacementImage,
    IReplacePaintRegions* paintRegions);

} // namespace Image
