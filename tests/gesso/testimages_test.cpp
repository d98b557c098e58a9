// The test fixtures' own pixel arrays: made into images and read back they keep colority, size and pixels,
// sizes without pixels included, and a backward read gives what a forward one gives.
#include <gtest/gtest.h>
#include "support/testsupport.h"

using namespace TestSupport;

namespace {

TEST(TestImages, PixelsMadeIntoImagesKeepTheirSizeAndPixels)
{
    const struct {
        int Width, Height;
    } sizes[] = { { 5, 0 }, { 0, 5 }, { 0, 0 }, { 1, 1 }, { 7, 3 }, { 70, 2 } };
    for (int colority : { Image::C_BW, Image::C_Gray, Image::C_RGB }) {
        for (const auto& size : sizes) {
            SCOPED_TRACE(::testing::Message() << "colority " << colority << ", " << size.Width << "x" << size.Height);
            CPixels pixels = MakePixels(colority, size.Width, size.Height);
            for (size_t i = 0; i < pixels.Data.size(); ++i) {
                pixels.Data[i] = static_cast<uint8_t>(colority == Image::C_BW ? (i * 7 / 3) % 2 : i * 37 % 256);
            }
            const LObj::CPtr<Image::IImage> image = ImageFromPixels(pixels);
            EXPECT_EQ(image->GetColority(), colority);
            EXPECT_EQ(image->GetImageInfo()->GetWidth(), size.Width);
            EXPECT_EQ(image->GetImageInfo()->GetHeight(), size.Height);
            EXPECT_SAME_PIXELS(ReadPixels(image.Ptr()), pixels);
            EXPECT_SAME_PIXELS(ReadPixelsBackwards(MakeLazyCopy(image.Ptr(), 2).Ptr()), pixels);
        }
    }
}

} // namespace
