// The colour filters' base: byte HSL (hue 0..254 around the circle, red 0, green 85, blue 170; 255 for no hue),
// the lightness histogram of one hue window inside a region, and the histogram smoothers.
#pragma once
#include <cstdint>
#include "toolset/objectmodel.h"

namespace Image {

// bgr: blue, green, red; hsl: hue, saturation, lightness.
void ConvertRGBToHSL(const uint8_t bgr[3], uint8_t hsl[3]);
void ConvertHSLToRGB(const uint8_t hsl[3], uint8_t bgr[3]);
// ConvertRGBToHSL of count pixels, eight a step in vector lanes (the same bytes on either vector road);
// each pixel's bytes hue, saturation, lightness, or lightness, saturation, hue where lightnessFirst (the
// colour filters' HSL image). bgr and hsl may not overlap.
void ConvertRowRGBToHSL(const uint8_t* bgr, uint8_t* hsl, int count, bool lightnessFirst);

// Whether a hue lies in the window of colour index 0..4 (4: every hue); another index is an internal error.
bool IsHueOfColor(int hue, int colour);

// Lightness (max + min) / 2 of the colour image's pixels inside the region whose hue (the HSL image's red
// byte) lies in the colour's window, then smoothed.
void BuildColorLightnessHistogram(const IImage* colourImage, const IImage* hslImage, const IRegion* region, int colour,
    int histogram[256]);

// Five passes of (1, 2, 1) / 4, the ends (2, 1) / 3.
void SmoothHistogram(int histogram[256]);
// The same into bins 256..511, the first 256 left as they are.
void SmoothHistogramCopy(int histogram[512]);
// Bins holding less than 1/5120 of the total become 0.
void SuppressRareHistogramBins(int histogram[256]);

} // namespace Image
