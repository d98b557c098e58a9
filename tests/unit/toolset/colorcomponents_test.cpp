// The inverted colour planes: hand-worked pixels, split then merge back to the source, and bad input.
#include <gtest/gtest.h>
#include "toolset/colorcomponentsmerger.h"
#include "support/stubimage.h"
#include "support/testsupport.h"

using namespace TestSupport;

namespace {

// Owns three writable gray planes of one size, in the order the split and merge take them. Raw
// pointers taken from p stay valid only as long as this object lives.
struct CPlanes {
    LObj::CPtr<Image::IImage> p[3];
    CPlanes(int w, int h)
    {
        for (LObj::CPtr<Image::IImage>& plane : p) {
            plane = Services()->CreateWritableGrayImage(w, h, 300, 4);
        }
    }
};

TEST(ColorComponents, PlanesHoldTheInvertedChannels)
{
    // Pixels (B, G, R): white, pure red, and (10, 20, 30).
    const LObj::CPtr<Image::IImage> rgb = MakeRGBImage(3, 1, { 255, 255, 255, 0, 0, 255, 10, 20, 30 });
    CPlanes planes(3, 1);
    Image::SplitRGBToInvertedPlanes(rgb.Ptr(), planes.p[0].Ptr(), planes.p[1].Ptr(), planes.p[2].Ptr());
    // Plane 0 takes the inverted red, plane 1 green and plane 2 blue, the reverse of the order in
    // memory. The third pixel gives 255 - 30 = 225, 255 - 20 = 235 and 255 - 10 = 245.
    EXPECT_EQ(ReadPixels(planes.p[0].Ptr()).Data, std::vector<uint8_t>({ 0, 0, 225 }));
    EXPECT_EQ(ReadPixels(planes.p[1].Ptr()).Data, std::vector<uint8_t>({ 0, 255, 235 }));
    EXPECT_EQ(ReadPixels(planes.p[2].Ptr()).Data, std::vector<uint8_t>({ 0, 255, 245 }));
}

TEST(ColorComponents, PlanesOfWideRowsHoldEachPixelsChannels)
{
    // Rows of 16 pixels a step and their remainder.
    for (int w : { 15, 16, 17, 37, 64 }) {
        const LObj::CPtr<Image::IImage> rgb = MakeRandomImage(Image::C_RGB, w, 3, w);
        CPlanes planes(w, 3);
        Image::SplitRGBToInvertedPlanes(rgb.Ptr(), planes.p[0].Ptr(), planes.p[1].Ptr(), planes.p[2].Ptr());
        const CPixels source = ReadPixels(rgb.Ptr());
        const CPixels p1 = ReadPixels(planes.p[0].Ptr()), p2 = ReadPixels(planes.p[1].Ptr()), p3 = ReadPixels(planes.p[2].Ptr());
        for (int y = 0; y < 3; ++y) {
            for (int x = 0; x < w; ++x) {
                // Channel 2 of the source is red, so the first plane is checked against the last
                // channel. The row loop also shows that a remainder does not run over into the
                // next row.
                ASSERT_EQ(p1.At(x, y), 255 - source.At(x, y, 2)) << w << ": " << x << ", " << y;
                ASSERT_EQ(p2.At(x, y), 255 - source.At(x, y, 1));
                ASSERT_EQ(p3.At(x, y), 255 - source.At(x, y, 0));
            }
        }
    }
}

TEST(ColorComponents, SplitThenMergeGivesTheSourceBack)
{
    const int sizes[][2] = { { 1, 1 }, { 1, 7 }, { 9, 1 }, { 16, 10 }, { 17, 33 }, { 130, 20 } };
    unsigned seed = 1;
    for (const auto& size : sizes) {
        SCOPED_TRACE(testing::Message() << size[0] << " x " << size[1]);
        const LObj::CPtr<Image::IImage> rgb = MakeRandomImage(Image::C_RGB, size[0], size[1], seed++);
        CPlanes planes(size[0], size[1]);
        Image::SplitRGBToInvertedPlanes(rgb.Ptr(), planes.p[0].Ptr(), planes.p[1].Ptr(), planes.p[2].Ptr());
        const LObj::CPtr<Image::IImage> target = Services()->CreateWritableCopy(rgb.Ptr(), 4);
        // The blank image does not start from the source's pixels, so the first comparison can
        // hold only if the merge writes them. The writable copy above is kept for the second
        // merge.
        const LObj::CPtr<Image::IImage> blank = Services()->CreateWritableRGBImage(size[0], size[1], 300, 4);
        Image::MergeInvertedPlanesToRGB(blank.Ptr(), planes.p[0].Ptr(), planes.p[1].Ptr(), planes.p[2].Ptr());
        EXPECT_SAME_IMAGE(blank.Ptr(), rgb.Ptr());
        // Larger planes serve too.
        CPlanes larger(size[0] + 3, size[1] + 2);
        // The RGB image sets the area: with planes 3 columns wider and 2 rows higher, split and
        // merge must both keep to the same width x height corner and ignore the rest.
        Image::SplitRGBToInvertedPlanes(rgb.Ptr(), larger.p[0].Ptr(), larger.p[1].Ptr(), larger.p[2].Ptr());
        Image::MergeInvertedPlanesToRGB(target.Ptr(), larger.p[0].Ptr(), larger.p[1].Ptr(), larger.p[2].Ptr());
        EXPECT_SAME_IMAGE(target.Ptr(), rgb.Ptr());
    }
}

TEST(ColorComponents, BadInputIsAnInternalError)
{
    const LObj::CPtr<Image::IImage> rgb = MakeRandomImage(Image::C_RGB, 8, 4, 1);
    const LObj::CPtr<Image::IImage> gray = MakeRandomImage(Image::C_Gray, 8, 4, 1);
    CPlanes planes(8, 4);
    // One row short. Only its middle plane is passed below, between two planes that fit, so
    // checking the first plane alone would not be enough.
    CPlanes small(8, 3);
    Image::IImage* p1 = planes.p[0].Ptr();
    Image::IImage* p2 = planes.p[1].Ptr();
    Image::IImage* p3 = planes.p[2].Ptr();
    // The source's kind is checked by a shared helper, which also reports the read-only target at
    // the end of this test from the same position.
    EXPECT_INTERNAL_ERROR(Image::SplitRGBToInvertedPlanes(gray.Ptr(), p1, p2, p3), "errors", 140);
    EXPECT_INTERNAL_ERROR(Image::SplitRGBToInvertedPlanes(rgb.Ptr(), p1, small.p[1].Ptr(), p3), "colorcomponentsmerger", 34);
    // An RGB image of the right size is no valid plane either. This is a separate check from the
    // one for planes that are too small.
    EXPECT_INTERNAL_ERROR(Image::SplitRGBToInvertedPlanes(rgb.Ptr(), p1, rgb.Ptr(), p3), "colorcomponentsmerger", 31);
    EXPECT_INTERNAL_ERROR(Image::SplitRGBToInvertedPlanes(rgb.Ptr(), p1, p2, nullptr), "object", 480);
    const LObj::CPtr<Image::IImage> noInfo = new CStubImage(rgb.Ptr(), Image::C_RGB, false);
    EXPECT_INTERNAL_ERROR(Image::SplitRGBToInvertedPlanes(noInfo.Ptr(), p1, p2, p3), "colorcomponentsmerger", 20);
    const LObj::CPtr<Image::IImage> target = Services()->CreateWritableRGBImage(8, 4, 300, 4);
    // The merge reports a short plane from the same position as the split, so both go through one
    // plane check and a change to it affects both.
    EXPECT_INTERNAL_ERROR(Image::MergeInvertedPlanesToRGB(target.Ptr(), p1, small.p[1].Ptr(), p3), "colorcomponentsmerger", 34);
    const LObj::CPtr<Image::IImage> readOnly = MakeLazyCopy(rgb.Ptr());
    EXPECT_INTERNAL_ERROR(Image::MergeInvertedPlanesToRGB(readOnly.Ptr(), p1, p2, p3), "errors", 140);
}

} // namespace
