// The rotation set-up and its gray fetcher: the worked sizes, the set-up of a large image in 64 bits, rows
// against a per-pixel reference of the Q15 formula, strip invariance, the size limit and bad rows.
#include <gtest/gtest.h>
#include "support/testsupport.h"
#include "toolset/rotateimpl.h"

using namespace TestSupport;

namespace {

// An image that has an info and nothing else: enough for the set-up, which reads no pixel.
class CInfoOnlyImage : public Image::IImage {
public:
    // With only the sizes stored, a 22990 x 22990 image costs no pixel memory; as gray bytes it
    // would take about 528 MB.
    CInfoOnlyImage(int width, int height) : info(Services()->CreateImageInfo(width, height, 300, 300, nullptr, nullptr)) {}
    LObj::CPtr<Image::IImageInfo> GetImageInfo() const override { return info; }
    int GetColority() const override { return Image::C_Gray; }
    LObj::CPtr<LObj::IObject> GetReader() const override { return nullptr; }
    LObj::CPtr<LObj::IObject> GetWriter() override { return nullptr; }

private:
    LObj::CPtr<Image::IImageInfo> info;
};

// Works backwards: every output pixel is mapped to a source position in Q15, where 32768 stands
// for 1.0, and blends the four source pixels around that position. Sums are kept in 64 bits.
CPixels Rotated(const CPixels& source, const LObj::rational& angle)
{
    int32_t c, s;
    Image::RotationCosSin(angle, c, s);
    const CSize size = Image::ComputeRotatedSize(CSize(source.Width, source.Height), angle);
    const int64_t wr = size.Width - 1, hr = size.Height - 1;
    // The origin is chosen so that the centre of the result falls on the centre of the source.
    // Example: a 3 x 2 source at 90 degrees gives 2 x 3, with c = 0, s = 32768, wr = 1, hr = 2.
    // Then x0 = (98304 - 65536 - 32768) / 2 = 0 and y0 = (65536 - 32768 + 32768) / 2 = 32768, so
    // output (0, 0) reads source (0, 1), the bottom left pixel.
    const int64_t x0 = (int64_t(source.Width) * 32768 - s * hr - c * wr - 32768) / 2;
    const int64_t y0 = (int64_t(source.Height) * 32768 - 32768 + s * wr - c * hr) / 2;
    CPixels out = MakePixels(Image::C_Gray, size.Width, size.Height);
    // Positions outside the source count as 0, so pixels on a slanted edge blend towards 0.
    const auto at = [&](int64_t x, int64_t y) -> int64_t {
        return x >= 0 && x < source.Width && y >= 0 && y < source.Height ? source.At(int(x), int(y)) : 0;
    };
    for (int y = 0; y < size.Height; ++y) {
        for (int x = 0; x < size.Width; ++x) {
            const int64_t sx = x0 + c * int64_t(x) + s * int64_t(y), sy = y0 - s * int64_t(x) + c * int64_t(y);
            // Rounds down, since C++ division rounds towards zero. For sx = -1 plain division
            // gives 0; this gives -1, and fx becomes 32767, which keeps fractions within 0 to
            // 32767.
            const int64_t left = sx >= 0 ? sx / 32768 : -((-sx + 32767) / 32768);
            const int64_t top = sy >= 0 ? sy / 32768 : -((-sy + 32767) / 32768);
            const int64_t fx = sx - left * 32768, fy = sy - top * 32768;
            // Each weight is cut to Q15 on its own, so the four can add up to less than 32768: fx
            // = fy = 1 gives 32766 + 0 + 0 + 0. The comparison is exact, so merging the shifts
            // here could change pixels.
            const int64_t sum = (((32768 - fy) * (32768 - fx)) >> 15) * at(left, top) + (((32768 - fy) * fx) >> 15) * at(left + 1, top)
                + (((32768 - fx) * fy) >> 15) * at(left, top + 1) + ((fy * fx) >> 15) * at(left + 1, top + 1);
            out.At(x, y) = uint8_t((sum + 16384) >> 15);
        }
    }
    return out;
}

CTransform Rotation(const LObj::rational& angle)
{
    // The angle is captured by value because the returned function can outlive the argument, as
    // with the temporary in Rotation(LObj::rational(30)).
    return [angle](const Image::IImage* image) {
        return LazyImageOf(LObj::CPtr<Image::CRotateGrayImpl>(new Image::CRotateGrayImpl(image, angle)));
    };
}

} // namespace

TEST(RotateImpl, WorkedSizes)
{
    EXPECT_EQ(Image::ComputeRotatedSize(CSize(31, 17), LObj::rational(0)), CSize(31, 17));
    EXPECT_EQ(Image::ComputeRotatedSize(CSize(3000, 2000), LObj::rational(90)), CSize(2000, 3000));
    // 100 * cos 45 + 100 * sin 45 is about 141.4, which gives 141.
    EXPECT_EQ(Image::ComputeRotatedSize(CSize(100, 100), LObj::rational(45)), CSize(141, 141));
    int32_t c, s;
    Image::RotationCosSin(LObj::rational(90), c, s);
    EXPECT_EQ(c, 0);
    EXPECT_EQ(s, 32768);
    // 22990 x 22990 at 225 degrees: the origin's numerator passes 32 bits.
    const LObj::CPtr<CInfoOnlyImage> large = new CInfoOnlyImage(22990, 22990);
    const Image::CRotateImplBase setUp(large.Ptr(), LObj::rational(225));
    // With c = s = -23170 and a result side of 32512, the numerator is 753336320 + 2 * 23170 *
    // 32511 - 32768 = 2259863292. That is above INT32_MAX, although its half fits again.
    EXPECT_EQ(setUp.GetOriginX(), 1129931646);
}

TEST(RotateImpl, RowsFollowTheQ15Formula)
{
    const LObj::CPtr<Image::IImage> image = MakeRandomImage(Image::C_Gray, 53, 31, 4);
    const CPixels source = ReadPixels(image.Ptr());
    // Covers no turn, a small fractional angle, right angles, both signs and more than a full
    // turn.
    for (const LObj::rational& angle : { LObj::rational(0), LObj::rational(13, 10), LObj::rational(45), LObj::rational(90),
             LObj::rational(-90), LObj::rational(180), LObj::rational(361), LObj::rational(-33) }) {
        SCOPED_TRACE(angle.ToDouble());
        EXPECT_SAME_PIXELS(ExpectStripInvariant(image.Ptr(), Rotation(angle)), Rotated(source, angle));
    }
    // At 0 degrees the origin is 0 and both fractions are 0, so the whole weight falls on one
    // pixel and the source must come back unchanged.
    EXPECT_SAME_PIXELS(ReadPixels(Rotation(LObj::rational(0))(image.Ptr()).Ptr()), source);
    // With a single source pixel, at least three of the four neighbours lie outside and count as
    // 0.
    const LObj::CPtr<Image::IImage> one = MakeGrayImage(1, 1, { 200 });
    EXPECT_SAME_PIXELS(ReadPixels(Rotation(LObj::rational(30))(one.Ptr()).Ptr()), Rotated(ReadPixels(one.Ptr()), LObj::rational(30)));
}

TEST(RotateImpl, LimitsAndBadRows)
{
    // One side a single pixel over the limit is enough, however small the other is.
    const LObj::CPtr<CInfoOnlyImage> wide = new CInfoOnlyImage(32513, 10);
    EXPECT_CHECK_ERROR(Image::CRotateImplBase(wide.Ptr(), LObj::rational(0)), L"ERR_IMAGE_SIZE_OF_IMAGE_TOO_BIG", L"32512 x 32512");
    // The source itself is within the limit, but at 45 degrees its side grows to about 42426, so
    // it is the rotated size that counts.
    const LObj::CPtr<CInfoOnlyImage> square = new CInfoOnlyImage(30000, 30000);
    EXPECT_CHECK_ERROR(Image::CRotateImplBase(square.Ptr(), LObj::rational(45)), L"ERR_IMAGE_SIZE_OF_IMAGE_TOO_BIG", L"32512 x 32512");
    EXPECT_INTERNAL_ERROR(Image::CRotateImplBase(nullptr, LObj::rational(0)), "rotateimpl", 56);
    // A 5 x 4 image keeps its size at 0 degrees, so rows 0 to 3 are valid and 4 is the first bad
    // one.
    const LObj::CPtr<Image::CRotateGrayImpl> fetcher = new Image::CRotateGrayImpl(MakeRandomImage(Image::C_Gray, 5, 4, 1).Ptr(), LObj::rational(0));
    EXPECT_INTERNAL_ERROR(fetcher->Fetch(-1, nullptr), "rotateimpl", 58);
    EXPECT_INTERNAL_ERROR(fetcher->Fetch(4, nullptr), "rotateimpl", 58);
}
