// The recursive Gabor engine on its own: a missing image, its buffer kept between calls and given back,
// and Filter as Apply's other name.
#include <cmath>
#include <gtest/gtest.h>
#include "edges/recursivegabor.h"
#include "support/testsupport.h"

using namespace TestSupport;

namespace {

TEST(RecursiveGabor, BufferAndMissingImage)
{
    Image::CRecursiveGabor engine(5, 0.3, 2, 1.5);
    EXPECT_DOUBLE_EQ(engine.SigmaY, 2 / 1.5);
    LObj::CPtr<Image::IImage> result;
    EXPECT_INTERNAL_ERROR(engine.Apply(result, nullptr), "recursivegabor", 141);
    const LObj::CPtr<Image::IImage> image = MakeRandomImage(1, 9, 6, 3);
    engine.Apply(result, image.Ptr());
    const CPixels first = ReadPixels(result.Ptr());
    EXPECT_NE(engine.Buffer, nullptr);
    EXPECT_EQ(engine.BufferWidth, 9);
    EXPECT_EQ(engine.BufferHeight, 6);
    engine.ReleaseBuffer();
    EXPECT_EQ(engine.Buffer, nullptr);
    LObj::CPtr<Image::IImage> again;
    engine.Filter(again, image.Ptr());
    EXPECT_SAME_PIXELS(ReadPixels(again.Ptr()), first);
    // A sigma below the floor, or none, is the floor on both sides.
    const Image::CRecursiveGabor floor(5, 0, std::nan(""), 4);
    EXPECT_EQ(floor.SigmaX, 0.01);
    EXPECT_EQ(floor.SigmaY, 0.01);
}

} // namespace
