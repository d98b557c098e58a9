// What the two dithering methods share: the brightness image they dither, and the row loop that writes
// their bitonal result.
#pragma once
#include "toolset/bitonallinescratch.h"
#include "toolset/objectmodel.h"

namespace Image {

// The image as brightness (0 black, 255 white): RGB through the conversion to inverted gray, gray through
// the inversion; resampled by targetResolution / resolution unless targetResolution is -1. Another colority
// is an internal error at (file, colorityLine).
LObj::CPtr<IImage> CreateBrightnessImage(const IImage* image, int targetResolution, const char* file, int colorityLine);

// A new writable bitonal image of the gray image's info, row y written by rowRuns(y, brightness, out), which
// stores the row's runs and terminator at out and returns the position behind them.
template <class TRowRuns> LObj::CPtr<IImage> CreateDitheredImage(const IImage* gray, TRowRuns rowRuns)
{
    const LObj::CPtr<IImageServices> services = CreateObject<IImageServices>(L"Image.ImageServices");
    const LObj::CPtr<IImageInfo> info = CheckedPointer(gray)->GetImageInfo();
    LObj::CPtr<IImage> result = services->CreateWritableBWImage(info.Ptr());
    const LObj::CPtr<IRLEImageWriter> writer = GetRLEWriter(result.Ptr());
    const LObj::CPtr<IGrayImageReader> reader = GetGrayReader(gray);
    const int height = info->GetHeight();
    const CBitonalLineScratch scratch(2 * static_cast<size_t>(MaxRLELineWords(info->GetWidth())));
    int16_t* out = scratch.Data();
    for (int y = 0; y < height; ++y) {
        const CGrayColor* brightness = reader->GetLine(y);
        const int16_t* end = rowRuns(y, reinterpret_cast<const uint8_t*>(brightness), out);
        reader->ReleaseLine(y);
        writer->PutLine(y, out, static_cast<int>(end - out));
    }
    return result;
}

// The runs of a row whose black pixels hold 255 and white ones 0, ended by the terminator.
int16_t* EncodeBlackMask(const uint8_t* mask, int16_t* out, int width);

} // namespace Image
