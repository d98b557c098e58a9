// The inversion by its rule, pixel by pixel, and reading lazy images in an order of the test's choice.
#pragma once
#include "support/testimages.h"

namespace InversionTest {

// Every channel under the region (null: the whole image) becomes 255 - v; bitonal pixels change colour.
inline TestSupport::CPixels InvertedInside(TestSupport::CPixels pixels, const Image::IRegion* region)
{
    for (int y = 0; y < pixels.Height; ++y) {
        const std::vector<uint8_t> inside = region != nullptr ? TestSupport::ExpandLine(region->GetLine(y), pixels.Width)
                                                              : std::vector<uint8_t>(pixels.Width, 1);
        for (int x = 0; x < pixels.Width; ++x) {
            for (int c = 0; inside[x] && c < pixels.Channels(); ++c) {
                uint8_t& value = pixels.At(x, y, c);
                value = pixels.Colority == Image::C_BW ? value ^ 1 : 255 - value;
            }
        }
    }
    return pixels;
}

// A lazy image over one of the module's fetchers, with the fetcher's own result info.
template <class TFetcher> LObj::CPtr<Image::IImage> LazyImageOf(const LObj::CPtr<TFetcher>& fetcher)
{
    LObj::IObject* object = fetcher.Ptr();
    const Image::IImageInfo* info = fetcher->GetResultImageInfo();
    if (auto* gray = dynamic_cast<Image::IGrayImageFetcher*>(object)) {
        return TestSupport::Services()->CreateGrayImage(info, gray);
    }
    if (auto* rgb = dynamic_cast<Image::IRGBImageFetcher*>(object)) {
        return TestSupport::Services()->CreateRGBImage(info, rgb);
    }
    return TestSupport::Services()->CreateBWImage(info, dynamic_cast<Image::IRLEImageFetcher*>(object));
}

// Takes row y of an image through its reader and gives it back: a lazy image makes the strip holding it.
inline void TouchRow(const Image::IImage* image, int y)
{
    const LObj::CPtr<LObj::IObject> reader = image->GetReader();
    if (auto* gray = dynamic_cast<Image::IGrayImageReader*>(reader.Ptr())) {
        gray->GetLine(y);
        gray->ReleaseLine(y);
    } else if (auto* rgb = dynamic_cast<Image::IRGBImageReader*>(reader.Ptr())) {
        rgb->GetLine(y);
        rgb->ReleaseLine(y);
    } else if (auto* bw = dynamic_cast<Image::IRLEImageReader*>(reader.Ptr())) {
        bw->GetLine(y);
        bw->ReleaseLine(y);
    }
}

// All pixels, after the rows were first taken from the last to the first, so strips come in reverse order.
inline TestSupport::CPixels ReadPixelsBackwards(const Image::IImage* image)
{
    for (int y = image->GetImageInfo()->GetHeight() - 1; y >= 0; --y) {
        TouchRow(image, y);
    }
    return TestSupport::ReadPixels(image);
}

} // namespace InversionTest
