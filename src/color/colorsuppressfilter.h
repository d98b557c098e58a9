// Colour suppression, registered as "Image.ColorSupressionTransformer": pixels near a reference hue with strong
// colour fade towards the page's background brightness, dark nearly neutral pixels become darker and less
// saturated. RGB only, over the whole image at once: a background estimate, seven smoothed weight tables,
// three membership maps cleaned by small max, min and mean filters, then every pixel recomputed in HSL.
#pragma once
#include <vector>
#include "common/keepgeometry.h"

namespace Image {

// Weights in units of 1/32768, each table smoothed.
struct CSuppressionWeights {
    std::vector<int32_t> InkLightness, InkChroma, DarkLightness, DarkChroma, ColourLightness, ColourChroma, HueDistance;
};

// The mean luminance of the bright end of the smoothed luminance histogram; 180 without one.
int EstimateBackgroundBrightness(const IImage* image);
CSuppressionWeights BuildWeightTables(int chromaThreshold);
// Hue distance on the circle of 256: 0..128.
int HueDistance(int a, int b);
// The ink, colour and combined maps: weights 0..255 in gray images of the source's size.
void BuildMembershipMaps(const IImage* image, const CSuppressionWeights& weights, int hue, LObj::CPtr<IImage>& ink,
    LObj::CPtr<IImage>& colour, LObj::CPtr<IImage>& combined);
// Over windows clipped to the image: the (2r + 1)^2 maximum, the 3 x 3 minimum, the 3 x 3 sum / 9.
LObj::CPtr<IImage> MaxFilter(const IImage* map, int radius, const IImageInfo* sourceInfo);
LObj::CPtr<IImage> MinFilter(const IImage* map, const IImageInfo* sourceInfo);
LObj::CPtr<IImage> MeanFilter(const IImage* map, const IImageInfo* sourceInfo);
LObj::CPtr<IImage> ComposeResult(const IImage* image, const IImage* e, const IImage* f, const IImage* g, int background);

// One call at a time: the call's state is kept in the object's fields.
class CColorSuppressFilter : public CKeepGeometry<> {
public:
    void Transform(LObj::CPtr<IImage>& result, const IImage* image, const LObj::IObject* params,
        ICompoundCoordinatesConverter* converters) override;

private:
    LObj::CPtr<const IImage> sourceImage;
    int width = 0;
    int height = 0;
    uint8_t hue = 0;
    int backgroundBrightness = 0;
    CSuppressionWeights weights;
};

} // namespace Image
