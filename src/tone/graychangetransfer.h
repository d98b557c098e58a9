// Carrying the change a tone step made to the gray form of a colour image back into its three channels.
#pragma once
#include "tesselapi.h"

namespace Image {

// result: a new writable RGB image, every channel c of rgbImage become c + source - processed clamped to 0..255,
// with source and processed the ink densities of sourceGray (the gray form of rgbImage) and processedGray at the
// pixel: ink added darkens the three channels alike, ink removed brightens them. The three images have one size
// (internal errors otherwise).
void TransferGrayChangeToRGB(LObj::CPtr<IImage>& result, const IImage* rgbImage, const IImage* processedGray,
    const IImage* sourceGray);

} // namespace Image
