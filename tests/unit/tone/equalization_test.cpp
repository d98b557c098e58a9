// The equalization fetchers built directly: the table against its formula in 64 bits, gray bytes and RGB
// pixels (hue and saturation kept, the lightness mapped) against references, strip invariance, bad input.
#include <gtest/gtest.h>
#include "color/huechroma.h"
#include "common/lazyimage.h"
#include "support/testsupport.h"
#include "tone/equalizehistogramimpl.h"

using namespace TestSupport;

namespace {

// Checks the equalization table and the fetchers that apply it against references computed here.
// This function is the reference table: it turns 256 counts into the cumulative share of the
// total, scaled to 0..255. The pixel test counts the values of a random image, builds the table
// from them and maps the pixels itself, then compares with what the fetcher gives through a lazy
// image. For RGB the counted value is the lightness of each pixel, so the mapping takes a second
// pass once the table is known.
std::vector<uint8_t> TableOf(const std::vector<int64_t>& counts)
{
    int64_t total = 0;
    for (int64_t c : counts) {
        total += c;
    }
    std::vector<uint8_t> table(256);
    int64_t cumulative = 0;
    for (int i = 0; i < 256; ++i) {
        cumulative += counts[i];
        // Half the total is added before dividing to round to nearest: 1 count of 4 gives (255 +
        // 2) / 4 = 64. The last entry comes to 255, and an empty histogram maps each value to
        // itself instead of dividing by zero.
        table[i] = uint8_t(total == 0 ? i : (255 * cumulative + total / 2) / total);
    }
    return table;
}

template <class TFetcher> CTransform Equalized()
{
    return [](const Image::IImage* image) {
        // A fetcher is built for each image handed in, so the same transform can be run again on
        // another source.
        const LObj::CPtr<TFetcher> fetcher = new TFetcher(image);
        return Image::CreateLazyImage(Services().Ptr(), image->GetImageInfo().Ptr(), fetcher.Ptr());
    };
}

} // namespace

TEST(EqualizeHistogram, TableOfTheCumulativeCounts)
{
    std::vector<int64_t> counts(256, 0);
    counts[0] = 3000000000LL; // past 32 bits: the products must not wrap
    counts[17] = 1;
    counts[255] = 5;
    EXPECT_EQ(Image::EqualizationTable(counts.data()), TableOf(counts));
    const std::vector<int64_t> none(256, 0);
    EXPECT_EQ(Image::EqualizationTable(none.data())[77], 77);
}

TEST(EqualizeHistogram, GrayAndRGBFollowTheTable)
{
    const LObj::CPtr<Image::IImage> gray = MakeRandomImage(Image::C_Gray, 61, 43, 5);
    const CPixels source = ReadPixels(gray.Ptr());
    std::vector<int64_t> counts(256, 0);
    for (uint8_t v : source.Data) {
        ++counts[v];
    }
    const std::vector<uint8_t> table = TableOf(counts);
    CPixels expected = source;
    for (uint8_t& v : expected.Data) {
        v = table[v];
    }
    EXPECT_SAME_PIXELS(ExpectStripInvariant(gray.Ptr(), Equalized<Image::CEqualizeHistogramGrayImpl>()), expected);

    const LObj::CPtr<Image::IImage> rgb = MakeRandomImage(Image::C_RGB, 37, 29, 6);
    const CPixels colours = ReadPixels(rgb.Ptr());
    std::vector<int64_t> lightness(256, 0);
    for (size_t i = 0; i < colours.Data.size(); i += 3) {
        int32_t m, c;
        uint8_t h;
        Image::ConvertRGBToHueChroma(&colours.Data[i], m, c, h);
        ++lightness[m / 2];
    }
    const std::vector<uint8_t> lightTable = TableOf(lightness);
    CPixels mapped = colours;
    for (size_t i = 0; i < colours.Data.size(); i += 3) {
        int32_t m, c;
        uint8_t h;
        Image::ConvertRGBToHueChroma(&colours.Data[i], m, c, h);
        // Only the third component goes through the table. The index m / 2 must match the one in
        // the counting loop, or pixels would be looked up in another bin.
        const uint8_t hsl[3] = { h, uint8_t(Image::SaturationOf(m, c)), lightTable[m / 2] };
        Image::ConvertHSLToRGBQ15(hsl, &mapped.Data[i]);
    }
    EXPECT_SAME_PIXELS(ExpectStripInvariant(rgb.Ptr(), Equalized<Image::CEqualizeHistogramRGBImpl>()), mapped);
}

TEST(EqualizeHistogram, BadInput)
{
    EXPECT_INTERNAL_ERROR(Image::CEqualizeHistogramGrayImpl(nullptr), "equalizehistogramimpl", 31);
    EXPECT_INTERNAL_ERROR(Image::CEqualizeHistogramGrayImpl(MakeBWImage({ "#." }).Ptr()), "equalizehistogramimpl", 33);
    const LObj::CPtr<Image::CEqualizeHistogramGrayImpl> fetcher =
        new Image::CEqualizeHistogramGrayImpl(MakeRandomImage(Image::C_Gray, 4, 3, 1).Ptr());
    // Rows 3 and -1 lie just outside the three rows of the image.
    EXPECT_INTERNAL_ERROR(fetcher->Fetch(3, nullptr), "equalizehistogramimpl", 72);
    EXPECT_INTERNAL_ERROR(fetcher->Fetch(-1, nullptr), "equalizehistogramimpl", 72);
}
