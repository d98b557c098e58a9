// The Chineese matrix transformer, registered as "Image.ChineeseMatrixTransformer": an RGB page rendered in gray
// with reddish (and optionally bluish) marks lightened, optionally binarized, and blended back with the source.
// Every step builds a whole writable image during the call.
#pragma once
#include "common/keepgeometry.h"

namespace Image {

class CChineeseMatrixTransformer : public CKeepGeometry<> {
public:
    void Transform(LObj::CPtr<IImage>& result, const IImage* image, const LObj::IObject* params,
        ICompoundCoordinatesConverter* converters) override;
};

// The steps, for the tests.
// Ink of the direct conversion for luma l and red r.
uint8_t ChineeseDirectInk(int l, int r);
// Ink of the top-hat conversion's first image for luma l and red r.
uint8_t ChineeseTopHatSourceInk(int l, int r);
// The image minus its ink opening by a square of side 2 * window + 1: the dark details narrower than it.
LObj::CPtr<IImage> TopHat(const IImage* image, int window);
// The levels' cut points in ink of a 256-bin histogram of count pixels: the first bin past the lightest low share
// and the first past the darkest high share, each an 8-bit counter that wraps.
void FindLevelsCuts(const int64_t histogram[256], int64_t count, double low, double high, uint8_t& light, uint8_t& dark);
// out = (a p + s (100 - p)) / 100 per byte, truncated, for p in 0..100; the vector road and its scalar twin.
void BlendRow(const uint8_t* a, const uint8_t* s, uint8_t* out, int count, int percent);
void BlendRowScalar(const uint8_t* a, const uint8_t* s, uint8_t* out, int count, int percent);
// Levels that turn the lightest low share of the pixels white and the darkest high share black.
LObj::CPtr<IImage> LevelsByFractions(const IImage* image, double low, double high);

} // namespace Image
