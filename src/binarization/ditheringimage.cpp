// The brightness image of the dithering methods and the runs of their row masks.
#include "ditheringimage.h"
#include "common/runbyname.h"
#include "toolset/convertimageformatimpl.h"

namespace Image {

// Prepares gray input for the dithering methods and turns their finished row masks into runs.
LObj::CPtr<IImage> CreateBrightnessImage(const IImage* image, int targetResolution, const char* file, int colorityLine)
{
    LObj::CPtr<IImage> gray;
    switch (CheckedPointer(image)->GetColority()) {
    case C_RGB:
        gray = ApplyColorityConversionToInvertedGray(image);
        break;
    case C_Gray:
        gray = ApplyInversion(image, nullptr);
        break;
    default:
        LObj::GenerateInternalError(file, colorityLine);
        return nullptr;
    }
    // The factor uses the resolution of the source image, not of the converted one: a target of
    // 300 for an image at 200 stretches by 1.5.
    if (targetResolution != -1) {
        const LObj::CPtr<IImageInfo> info = image->GetImageInfo();
        const double factor = static_cast<double>(targetResolution) / GetResolution(info.Ptr());
        gray = ApplyStretch(gray.Ptr(), factor, 0, nullptr);
    }
    return gray;
}

int16_t* EncodeBlackMask(const uint8_t* mask, int16_t* out, int width)
{
    // Mask bytes are 0 or 255, so a threshold of 128 lies between the two.
    return EncodeInkRow(reinterpret_cast<const CGrayColor*>(mask), out, width, 128);
}

} // namespace Image
