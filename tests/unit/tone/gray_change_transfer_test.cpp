// The gray change carried into RGB: the worked pixel, a per-pixel reference on random images with lazy inputs in
// any strips, and images of different sizes refused.
#include <algorithm>
#include <gtest/gtest.h>
#include "oracles/phototone_reference.h"
#include "tone/graychangetransfer.h"
#include "testsupport.h"

using namespace TestSupport;

namespace {

LObj::CPtr<Image::IImage> Transfer(const Image::IImage* rgb, const Image::IImage* processed, const Image::IImage* source)
{
    LObj::CPtr<Image::IImage> result;
    Image::TransferGrayChangeToRGB(result, rgb, processed, source);
    return result;
}

TEST(GrayChangeTransfer, InkRemovedBrightensEveryChannelBySameAmount)
{
    // Blue 10, green 200, red 250; the gray falls by 20 (ink removed), so the channels rise by 20, red clamped.
    const auto rgb = MakeRGBImage(2, 1, { 10, 200, 250, 10, 200, 250 });
    const auto source = MakeGrayImage(2, 1, { 120, 5 });
    const auto processed = MakeGrayImage(2, 1, { 100, 40 });
    const CPixels out = ReadPixels(Transfer(rgb.Ptr(), processed.Ptr(), source.Ptr()).Ptr());
    EXPECT_EQ(std::vector<uint8_t>(out.Data.begin(), out.Data.end()), std::vector<uint8_t>({ 30, 220, 255, 0, 165, 215 }));
}

TEST(GrayChangeTransfer, MatchesThePerPixelRuleWithLazyInputsInAnyStrips)
{
    const auto rgb = MakeRandomImage(Image::C_RGB, 97, 41, 11);
    const auto processed = MakeRandomImage(Image::C_Gray, 97, 41, 12);
    const auto source = MakeRandomImage(Image::C_Gray, 97, 41, 13);
    const CPixels c = ReadPixels(rgb.Ptr()), p = ReadPixels(processed.Ptr()), o = ReadPixels(source.Ptr());
    const CPixels expected = PhotoToneReference::GrayChangeInColour(c, o, p);
    const CPixels whole = ExpectStripInvariant(rgb.Ptr(), [&](const Image::IImage* colour) {
        return Transfer(colour, MakeLazyCopy(processed.Ptr(), 5).Ptr(), MakeLazyCopy(source.Ptr(), 3).Ptr());
    });
    EXPECT_SAME_PIXELS(whole, expected);
    // The unchanged gray leaves the colours as they are.
    EXPECT_SAME_IMAGE(Transfer(rgb.Ptr(), source.Ptr(), source.Ptr()).Ptr(), rgb.Ptr());
}

TEST(GrayChangeTransfer, ImagesOfAnotherSizeAreRefused)
{
    const auto rgb = MakeRandomImage(Image::C_RGB, 8, 6, 1);
    const auto gray = MakeRandomImage(Image::C_Gray, 8, 6, 2);
    const auto narrow = MakeRandomImage(Image::C_Gray, 7, 6, 3);
    const auto low = MakeRandomImage(Image::C_Gray, 8, 5, 4);
    EXPECT_INTERNAL_ERROR(Transfer(rgb.Ptr(), narrow.Ptr(), gray.Ptr()), "graychangetransfer", 33);
    EXPECT_INTERNAL_ERROR(Transfer(rgb.Ptr(), gray.Ptr(), low.Ptr()), "graychangetransfer", 34);
    EXPECT_INTERNAL_ERROR(Transfer(rgb.Ptr(), low.Ptr(), gray.Ptr()), "graychangetransfer", 33);
}

} // namespace
