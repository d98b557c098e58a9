// The skew's rounding and its shear of a data block that another holder shares.
#include <gtest/gtest.h>
#include "geometry/skewtransformer.h"
#include "rle/rleimage.h"
#include "support/testsupport.h"
#include "toolset/bwimagehelper.h"

using namespace TestSupport;

// Checks that rounding goes to the nearest integer with halves towards zero, and that shearing
// run-length data leaves another holder of the same block untouched.
TEST(SkewShear, RoundsHalvesTowardZero)
{
    const struct {
        int N, D, Expected;
    } cases[] = { { 1, 2, 0 }, { 3, 2, 1 }, { 5, 2, 2 }, { -3, 2, -1 }, { 2, 3, 1 }, { -2, 3, -1 }, { 0, 5, 0 }, { 7, 1, 7 } };
    for (const auto& c : cases) {
        EXPECT_EQ(Image::RoundRationalHalfTowardZero(LObj::rational(c.N, c.D)), c.Expected) << c.N << "/" << c.D;
    }
}

TEST(SkewShear, ASharedBlockIsClonedFirst)
{
    CRLEImage block;
    Image::CopyRLEImageToData(block, MakeBWImage({ "#..", "#..", "#.." }).Ptr());
    CRLEImage other = block; // a second holder
    // One pixel of shift per line puts the first and last of three lines two pixels apart, so the
    // width grows from 3 to 5.
    Image::ShearRLEImage(block, LObj::rational(1));
    EXPECT_NE(block.GetData(), other.GetData());
    EXPECT_EQ(other.GetWidth(), 3);
    EXPECT_EQ(block.GetWidth(), 5);
    EXPECT_EQ(LineText(other.GetLines()), "[0,1)");
}
