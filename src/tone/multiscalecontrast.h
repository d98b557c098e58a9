// The steps of multiscale local contrast: the colour balance that brings each channel's 0.1 % range and mean onto
// the luminance's, the gray step (a shadows/highlights correction driven by the level image plus the amplified
// detail) and the return of the new brightness into the colours. Each step's result is a new writable copy of
// its gray or RGB input (its info, every pixel new); products are formed in 64 bits, so no parameter value
// overflows them.
#pragma once
#include <cstdint>
#include "imultiscalelocalcontrastparams.h"

namespace Image {

// The 0.1 % bounds of the bins below 255: low from the bottom, high from the top, high at least low + 1.
void FindHistogramBounds(const int32_t histogram[256], int& low, int& high);
// The rounded mean bin, 0 for an empty histogram.
int HistogramMean(const int32_t histogram[256]);

// Writes the source's colours, balanced, into its writable copy; sets colority to 1 instead when a channel spans
// 50 levels or fewer.
void BalanceColors(const IImage* source, IImage* copy, int& colority);

// The level compressions whose tone curve keeps every level inside 0 ... 255.
bool IsLevelCompressionInRange(int compression);

// gray + shadows/highlights of the level + the detail (smoothed - level) times the gain in tenths.
void ApplyMultiscaleContrastGray(LObj::CPtr<IImage>& result, const IImage* smoothedGray, const IImage* levelImage,
    const IImage* gray, const IMultiscaleLocalContrastParams* params);
// The colours scaled by the processed brightness, pixels of chroma up to neutralChroma / 2 made neutral and those
// below neutralChroma drawn toward neutral.
void TransferContrastToRGB(LObj::CPtr<IImage>& result, const IImage* rgbCopy, const IImage* processedGray,
    const IImage* gray, int neutralChroma);

} // namespace Image
