// The sigma filter's work on planes: the noise estimate of a gray plane, the filter proper (each pixel the mean
// of the window's pixels within the threshold of its own value, on 64 bins of four levels), and the split of an
// RGB image into a luma plane and two chroma planes of one sample per cell of up to 2 x 2 pixels.
#pragma once
#include <cstdint>
#include "toolset/objectmodel.h"

namespace Image {

// From the least dispersions of 16 brightness bands: the mean of the positive ones of bands 2..13 below three
// times the smallest; 1.0 when none is positive or the smallest passes 12. Sides above 20 pixels.
double EstimateNoiseLevel(const IImage* plane);
double NoiseLevelOfBands(const double bands[16]);

// A threshold below 1 gives the plane itself; otherwise a writable copy with every pixel filtered over the
// (2r + 1)^2 window, borders repeated. Counters of 16 bits: radius 1..50.
void ApplySigmaFilterToPlane(LObj::CPtr<IImage>& result, const IImage* plane, int radius, int threshold);
// The same with the window histograms added one counter at a time: the reference of the lanes.
void ApplySigmaFilterToPlaneScalar(LObj::CPtr<IImage>& result, const IImage* plane, int radius, int threshold);

// Window histograms of 64 counters: added to and taken from a column at a time, in 16-bit lanes or one by one.
void AddBins(uint16_t* window, const uint16_t* column);
void SubtractBins(uint16_t* window, const uint16_t* column);
void AddBinsScalar(uint16_t* window, const uint16_t* column);
void SubtractBinsScalar(uint16_t* window, const uint16_t* column);

// Y, Cb and Cr of the RGB image into writable gray planes of w x h and (w / 2 + 1) x (h / 2 + 1).
void SplitToLumaAndChroma(const IImage* rgb, IImage* y, IImage* cb, IImage* cr);

} // namespace Image
