// The nine operations on both vector roads, straight from the source and in place, on widths of every
// remainder modulo 32 and heights 1 ... 41: the same bytes, the reference's (radii of the direct columns and
// of the blocks).
#include <gtest/gtest.h>
#include "morphology/graymorphologyparams.h"
#include "morphology/graymorphologytransformer.h"
#include "support/simdroads.h"
#include "support/testsupport.h"
#include "oracles/morphology_reference.h"

using namespace TestSupport;

namespace {

// Compares the gray morphology transformer with a plain reference, byte for byte, on both vector
// roads. For one combination of size, operation, radius and direction the helper computes the
// expected pixels once, then runs Transform from an untouched source and ApplyOperation on an
// image that is overwritten, each on both roads, and checks all four results. The two tests only
// choose combinations: one walks the widths, the other the heights, while the remaining values
// rotate with the loop counters.
void ExpectBothRoadsLikeTheReference(int width, int height, int operation, int radius, int direction, unsigned seed)
{
    SCOPED_TRACE(testing::Message() << width << " x " << height << ", operation " << operation << ", radius "
                                    << radius << ", direction " << direction);
    const LObj::CPtr<Image::IImage> source = MakeRandomImage(1, width, height, seed);
    const CPixels expected = MorphologyReference::Transform(ReadPixels(source.Ptr()), operation, radius, direction);
    const LObj::CPtr<Image::CGrayMorphologyParams> params = new Image::CGrayMorphologyParams();
    params->SetOperation(static_cast<Image::TGrayMorphologyOperation>(operation));
    params->SetRadius(radius);
    params->SetDirection(direction);
    Image::CGrayMorphologyTransformer transformer;
    const auto fromSource = OnBothRoads([&] {
        LObj::CPtr<Image::IImage> result;
        transformer.Transform(result, source.Ptr(), params.Ptr(), nullptr);
        return ReadPixels(result.Ptr());
    });
    const auto inPlace = OnBothRoads([&] {
        // The operation overwrites its image, so each road gets a fresh copy made inside the
        // lambda; a copy made outside would give the second road the first one's output.
        const LObj::CPtr<Image::IImage> image = ImageFromPixels(ReadPixels(source.Ptr()));
        transformer.ApplyOperation(image.Ptr(), operation, radius, direction);
        return ReadPixels(image.Ptr());
    });
    EXPECT_SAME_PIXELS(fromSource.first, expected);
    EXPECT_SAME_PIXELS(fromSource.second, expected);
    EXPECT_SAME_PIXELS(inPlace.first, expected);
    EXPECT_SAME_PIXELS(inPlace.second, expected);
}

} // namespace

TEST(GrayMorphologyRoads, EveryWidthRemainder)
{
    unsigned seed = 900;
    const int radii[] = { 1, 2, 3, 10 };
    for (int remainder = 1; remainder < 32; ++remainder) {
        for (int k = 0; k < 4; ++k) {
            // The four values of k give each remainder the widths with 0, 32, 64 and 96 added:
            // remainder 1 runs at 33, 65, 97 and 1.
            const int width = remainder + 32 * ((remainder + k) % 4);
            ExpectBothRoadsLikeTheReference(width, 1 + (remainder * 7 + k * 13) % 41, 1 + (remainder + k) % 9,
                radii[k], (remainder + k) % 3, seed++);
        }
    }
}

TEST(GrayMorphologyRoads, EveryHeight)
{
    unsigned seed = 1700;
    const int radii[] = { 1, 2, 4, 7 };
    for (int height = 1; height <= 41; ++height) {
        for (int k = 0; k < 4; ++k) {
            // Widths 33 ... 39 are one block of 32 and a short tail. The operation moves by 2k and
            // the direction by k, so the two don't stay paired.
            ExpectBothRoadsLikeTheReference(33 + height % 7, height, 1 + (height + 2 * k) % 9, radii[k],
                (height + k) % 3, seed++);
        }
    }
}
