// The min-max pyramid against a reference written here from the block and line rules: the halvings, the line
// and image expansion (a line of one pixel included), the level counts, padding, the level image with every
// start level and with all levels, the hand-worked threshold case, and every failure.
#include <algorithm>
#include <gtest/gtest.h>
#include <crt/crt.h>
#include "toolset/minmaxpyramid.h"
#include "support/testsupport.h"

using namespace TestSupport;

namespace {

// The values of a plane are laid out row after row. The width comes from plane[0], so the plane
// needs at least one row and all rows of one length. Insertion narrows each int to a byte, so
// values must lie in 0 ... 255.
LObj::CPtr<Image::IImage> ImageOf(const CPlane& plane)
{
    std::vector<uint8_t> bytes;
    for (const auto& row : plane) {
        bytes.insert(bytes.end(), row.begin(), row.end());
    }
    return MakeGrayImage(static_cast<int>(plane[0].size()), static_cast<int>(plane.size()), bytes);
}

int ResolutionOf(const Image::IImage* image)
{
    return image->GetImageInfo()->GetHorizontalResolution();
}

namespace Reference {

// An unscoped enumeration, so the names convert to the int kind that Reduce takes. A kind that is
// neither Min nor Max is reduced as Mean.
enum { Min, Max, Mean };

// Both sides are divided by two with truncation, so an odd last row or column would be dropped
// silently. Callers therefore pass even sides, which Pad guarantees for every level.
CPlane Reduce(const CPlane& p, int kind)
{
    CPlane out(p.size() / 2, std::vector<int>(p[0].size() / 2));
    for (size_t y = 0; y < out.size(); ++y) {
        for (size_t x = 0; x < out[0].size(); ++x) {
            const int a = p[2 * y][2 * x], b = p[2 * y][2 * x + 1], c = p[2 * y + 1][2 * x], d = p[2 * y + 1][2 * x + 1];
            // The mean is taken in two stages, each rounding a half up: first within the two rows,
            // then between them. The block 10, 200, 30, 7 gives 105 and 19, then 62. The stages
            // can exceed the rounded true mean: 0, 0, 0, 1 gives 0 and 1, then 1, though the sum
            // is a quarter of a step per pixel.
            out[y][x] = kind == Min ? std::min({ a, b, c, d })
                : kind == Max       ? std::max({ a, b, c, d })
                                    : (((a + b + 1) >> 1) + ((c + d + 1) >> 1) + 1) >> 1;
        }
    }
    return out;
}

// Each input makes two outputs, each three parts itself and one part the neighbour on that side,
// rounded by adding 2 before the shift. For 255, 0, 255 the second output is (765 + 0 + 2) >> 2 =
// 191 and the third (255 + 0 + 2) >> 2 = 64.
std::vector<int> Line(const std::vector<int>& in)
{
    const size_t m = in.size();
    std::vector<int> out(2 * m);
    for (size_t k = 0; k < m; ++k) {
        // The neighbour is replaced by the pixel itself at the ends, which keeps the index inside
        // the line; k - 1 would wrap around at k = 0, since k is unsigned.
        const int left = k == 0 ? in[k] : in[k - 1];
        const int right = k + 1 == m ? in[k] : in[k + 1];
        // The two outermost outputs copy the end pixels without blending. With one input both
        // conditions hold at k = 0, so 7 becomes 7, 7.
        out[2 * k] = k == 0 ? in[0] : (left + 3 * in[k] + 2) >> 2;
        out[2 * k + 1] = k + 1 == m ? in[m - 1] : (3 * in[k] + right + 2) >> 2;
    }
    return out;
}

CPlane Transposed(const CPlane& p)
{
    CPlane t(p[0].size(), std::vector<int>(p.size()));
    for (size_t y = 0; y < p.size(); ++y) {
        for (size_t x = 0; x < p[0].size(); ++x) {
            t[x][y] = p[y][x];
        }
    }
    return t;
}

// Columns are expanded first and rows second. Each pass rounds to integers, so swapping the passes
// could change a value by a step. Transposing the expanded columns turns them back into rows, now
// twice as many as before.
CPlane Expand(const CPlane& p)
{
    CPlane columns;
    for (const auto& column : Transposed(p)) {
        columns.push_back(Line(column));
    }
    CPlane rows;
    for (const auto& row : Transposed(columns)) {
        rows.push_back(Line(row));
    }
    return rows;
}

// Each side grows to the next multiple of 2^levels, so it can be halved that many times without a
// remainder. With 9 levels the unit is 512, and 1000 x 800 becomes 1024 x 1024. A side that is
// already a multiple is unchanged.
CPlane Pad(const CPlane& p, int levels)
{
    const size_t unit = size_t(1) << levels;
    const size_t w = (p[0].size() + unit - 1) / unit * unit, h = (p.size() + unit - 1) / unit * unit;
    CPlane out(h, std::vector<int>(w));
    for (size_t y = 0; y < h; ++y) {
        for (size_t x = 0; x < w; ++x) {
            // Clamping the coordinates repeats the last column and row into the padding, on the
            // right and at the bottom, so the source stays at the top left.
            out[y][x] = p[std::min(y, p.size() - 1)][std::min(x, p[0].size() - 1)];
        }
    }
    return out;
}

// Builds three pyramids, then walks from the coarsest level to the finest. A pixel whose block
// range is above the threshold gets a new blended value; any other keeps what was expanded from
// the coarser level. Needs at least one level, and a start below levels so that the coarsest one
// is used.
CPlane LevelImage(const CPlane& source, int levels, int threshold, int start, int weight)
{
    // Level 0 is already a halving of the padded source, so level i has sides of the padded size
    // >> (i + 1).
    std::vector<CPlane> lo{ Reduce(Pad(source, levels), Min) }, hi{ Reduce(Pad(source, levels), Max) },
        mid{ Reduce(Pad(source, levels), Mean) };
    for (int i = 1; i < levels; ++i) {
        lo.push_back(Reduce(lo.back(), Min));
        hi.push_back(Reduce(hi.back(), Max));
        mid.push_back(Reduce(mid.back(), Mean));
    }
    // The fill of 255 is a placeholder: the coarsest level overwrites every pixel whenever start
    // is at most levels - 1.
    CPlane x(lo.back().size(), std::vector<int>(lo.back()[0].size(), 255));
    for (int i = levels - 1; i >= 0; --i) {
        // The test of start sits in the loop condition, so levels finer than start contribute no
        // values but are still expanded below. Without that the image would stay smaller than the
        // source.
        for (size_t r = 0; i >= start && r < x.size(); ++r) {
            for (size_t c = 0; c < x[0].size(); ++c) {
                const int d = hi[i][r][c] - lo[i][r][c];
                // The coarsest level has nothing below it to fall back on, so it takes the
                // mid-range whatever its range is.
                if (i == levels - 1) {
                    x[r][c] = (hi[i][r][c] + lo[i][r][c]) >> 1;
                } else if (d > threshold) {
                    // The weight is in 256ths: 0 gives the mid-range alone and 256 the mean alone.
                    // With mean 114, mid-range 128 and weight 128 the sum is 14592 + 16384 =
                    // 30976, and the shift gives 121.
                    x[r][c] = (mid[i][r][c] * weight + (lo[i][r][c] + (d >> 1)) * (256 - weight)) >> 8;
                }
            }
        }
        // One expansion follows every level, level 0 included, so after the loop the image has the
        // padded size.
        x = Expand(x);
    }
    // Shrinking from the end removes the padded rows and columns, which is right because padding
    // was added at the bottom and right.
    x.resize(source.size());
    for (auto& row : x) {
        row.resize(source[0].size());
    }
    return x;
}

} // namespace Reference

// The last argument depends on the size alone, so repeated calls for one size ask for the same
// image and a failing case can be repeated.
CPlane RandomPlane(int width, int height)
{
    return PlaneOf(MakeRandomImage(1, width, height, static_cast<unsigned>(width * 131 + height)).Ptr());
}

} // namespace

TEST(MinMaxPyramid, CountPyramidLevels)
{
    // The expected count is the smallest n for which 2^n reaches the shorter side. 800 x 1200
    // gives 10 because 512 < 800 <= 1024, though 1200 would need 11. 32 gives 5 and 33 gives 6,
    // and a side of one pixel gives 0.
    const struct {
        int width, height, levels;
    } cases[] = { { 800, 1200, 10 }, { 1000, 800, 10 }, { 33, 40, 6 }, { 32, 32, 5 }, { 1, 9, 0 }, { 2, 2, 1 },
        { 3, 100, 2 }, { 65535, 65535, 16 } };
    for (const auto& c : cases) {
        const auto info = Services()->CreateImageInfo(c.width, c.height, 300, 300, nullptr, nullptr);
        EXPECT_EQ(Image::CountPyramidLevels(info.Ptr()), c.levels) << c.width << " x " << c.height;
    }
}

TEST(MinMaxPyramid, ReductionsOfBlocks)
{
    // The blocks (a, b, c, d) of the top row and the bottom row of a 2 x 2 image.
    const struct {
        std::vector<uint8_t> block;
        int min, max, mean;
    } cases[] = { { { 0, 1, 1, 1 }, 0, 1, 1 }, { { 0, 0, 0, 1 }, 0, 1, 1 }, { { 255, 255, 255, 255 }, 255, 255, 255 },
        { { 10, 200, 30, 7 }, 7, 200, 62 } };
    // The second block tells the staged mean from a plain one, which would give 0. The block of
    // 255 shows that the added rounding does not carry past a byte: (255 + 255 + 1) >> 1 is 255.
    for (const auto& c : cases) {
        const auto image = MakeGrayImage(2, 2, c.block);
        EXPECT_EQ(PlaneOf(Image::ReduceMin(image.Ptr()).Ptr()), CPlane{ { c.min } });
        EXPECT_EQ(PlaneOf(Image::ReduceMax(image.Ptr()).Ptr()), CPlane{ { c.max } });
        EXPECT_EQ(PlaneOf(Image::ReduceMean(image.Ptr()).Ptr()), CPlane{ { c.mean } });
    }
}

TEST(MinMaxPyramid, ReductionsLikeTheReference)
{
    // Widths either side of the 32-pixel vector step.
    for (const int width : { 2, 30, 32, 34, 62, 64, 66, 98 }) {
        // Six rows give three output rows, so the step from one pair of source rows to the next is
        // covered as well.
        const CPlane source = RandomPlane(width, 6);
        const auto image = ImageOf(source);
        SCOPED_TRACE(width);
        const auto min = Image::ReduceMin(image.Ptr());
        const auto max = Image::ReduceMax(image.Ptr());
        const auto mean = Image::ReduceMean(image.Ptr());
        EXPECT_EQ(PlaneOf(min.Ptr()), Reference::Reduce(source, Reference::Min));
        EXPECT_EQ(PlaneOf(max.Ptr()), Reference::Reduce(source, Reference::Max));
        EXPECT_EQ(PlaneOf(mean.Ptr()), Reference::Reduce(source, Reference::Mean));
        EXPECT_EQ(ResolutionOf(mean.Ptr()), 150);
    }
    // Halving the resolution truncates, so 1 becomes 0 and is accepted rather than reported.
    EXPECT_EQ(ResolutionOf(Image::ReduceMin(MakeGrayImage(2, 2, { 1, 2, 3, 4 }, 1).Ptr()).Ptr()), 0);
}

TEST(MinMaxPyramid, InterpolateLineTwice)
{
    const struct {
        std::vector<uint8_t> in, out;
    } cases[] = { { { 0, 100 }, { 0, 25, 75, 100 } }, { { 10, 10, 10 }, { 10, 10, 10, 10, 10, 10 } },
        { { 7 }, { 7, 7 } }, { { 255, 0, 255 }, { 255, 191, 64, 64, 191, 255 } } };
    for (const auto& c : cases) {
        std::vector<uint8_t> out(2 * c.in.size());
        // The third argument is the length of the output, twice that of the input.
        Image::InterpolateLineTwice(out.data(), c.in.data(), static_cast<int>(out.size()));
        EXPECT_EQ(out, c.out);
    }
    // Lengths either side of the 16-input vector step, each buffer exactly as long as the line.
    crt_srand(5);
    // Lengths up to 70 cover lines shorter than one step, exact multiples of 16 and every tail
    // between them. Because the buffers have no slack, a step that ran past the line would touch
    // memory outside the vector.
    for (int m = 1; m <= 70; ++m) {
        std::vector<uint8_t> in(m);
        std::vector<int> wide(m);
        for (int k = 0; k < m; ++k) {
            // The byte is stored first and its value then widened, so both vectors hold the same
            // number in 0 ... 255.
            wide[k] = in[k] = static_cast<uint8_t>(crt_rand() >> 3);
        }
        std::vector<uint8_t> out(2 * m);
        Image::InterpolateLineTwice(out.data(), in.data(), 2 * m);
        const std::vector<int> expected = Reference::Line(wide);
        EXPECT_EQ(std::vector<int>(out.begin(), out.end()), expected) << m;
    }
}

TEST(MinMaxPyramid, ExpandTwiceLikeTheReference)
{
    // Sides of one pixel exercise the copy rule in either direction. Unlike the reductions, the
    // expansion accepts odd sides.
    const struct {
        int width, height;
    } sizes[] = { { 1, 1 }, { 1, 5 }, { 5, 1 }, { 2, 2 }, { 17, 3 }, { 40, 9 }, { 3, 33 } };
    for (const auto& s : sizes) {
        const CPlane source = RandomPlane(s.width, s.height);
        const auto expanded = Image::ExpandTwice(ImageOf(source).Ptr());
        EXPECT_EQ(PlaneOf(expanded.Ptr()), Reference::Expand(source)) << s.width << " x " << s.height;
        // The resolution doubles with the size, from 300 to 600.
        EXPECT_EQ(ResolutionOf(expanded.Ptr()), 600);
    }
}

TEST(MinMaxPyramid, LevelsOfAPaddedSource)
{
    const CPlane source = RandomPlane(1000, 800);
    Image::CMinMaxPyramid pyramid(ImageOf(source).Ptr(), 9, 55);
    // Padded to 1024 x 1024: the last column and row repeated.
    const CPlane padded = Reference::Pad(source, 9);
    // The size of the reference itself is checked first, so that a wrong Pad is not taken for a
    // fault of the pyramid.
    ASSERT_EQ(padded.size(), 1024u);
    ASSERT_EQ(padded[0].size(), 1024u);
    CPlane lo = Reference::Reduce(padded, Reference::Min), hi = Reference::Reduce(padded, Reference::Max);
    CPlane mid = Reference::Reduce(padded, Reference::Mean);
    EXPECT_EQ(PlaneOf(pyramid.GetMinLevel(0).Ptr()), lo);
    EXPECT_EQ(PlaneOf(pyramid.GetMaxLevel(0).Ptr()), hi);
    EXPECT_EQ(PlaneOf(pyramid.GetMeanLevel(0).Ptr()), mid);
    // Eight more halvings take the 512 x 512 level 0 down to 2 x 2 at level 8, the last of nine
    // levels.
    for (int i = 1; i < 9; ++i) {
        lo = Reference::Reduce(lo, Reference::Min);
        hi = Reference::Reduce(hi, Reference::Max);
        mid = Reference::Reduce(mid, Reference::Mean);
    }
    EXPECT_EQ(PlaneOf(pyramid.GetMinLevel(8).Ptr()), lo);
    EXPECT_EQ(PlaneOf(pyramid.GetMaxLevel(8).Ptr()), hi);
    EXPECT_EQ(PlaneOf(pyramid.GetMeanLevel(8).Ptr()), mid);
    EXPECT_EQ(lo.size(), 2u);
    EXPECT_EQ(lo[0].size(), 2u);
    // Nine halvings of 300 end at 0, so a coarse level may carry a zero resolution.
    EXPECT_EQ(ResolutionOf(pyramid.GetMinLevel(8).Ptr()), 300 >> 9);

    // A 512 x 512 source needs no padding; its level 0 is its own halving.
    const auto square = MakeRandomImage(1, 512, 512, 3);
    Image::CMinMaxPyramid unpadded(square.Ptr(), 9, 55);
    EXPECT_EQ(PlaneOf(unpadded.GetMinLevel(0).Ptr()), Reference::Reduce(PlaneOf(square.Ptr()), Reference::Min));
}

TEST(MinMaxPyramid, LevelImageLikeTheReference)
{
    // Starts run from 0 to the coarsest level and weights from 0 to 256. In the third case start 3
    // is the last of four levels, so the result is the coarsest mid-range expanded four times. 37
    // x 29 with 4 levels is worked on as 48 x 32 and cut back.
    const struct {
        int width, height, levels, threshold, start, weight;
    } cases[] = { { 37, 29, 4, 55, 0, 128 }, { 37, 29, 4, 20, 1, 200 }, { 37, 29, 4, 0, 3, 0 }, { 64, 48, 5, 30, 2, 256 },
        { 33, 33, 6, 10, 0, 64 }, { 90, 70, 7, 40, 4, 128 }, { 5, 3, 2, 0, 0, 100 } };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.width << " x " << c.height << ", " << c.levels << " levels, start "
                                        << c.start);
        const CPlane source = RandomPlane(c.width, c.height);
        // The temporary pointer to the source is released at the end of this statement, so the
        // test holds no reference to it when the level image is built.
        Image::CMinMaxPyramid pyramid(ImageOf(source).Ptr(), c.levels, c.threshold);
        const auto level = pyramid.BuildLevelImage(c.start, c.weight);
        EXPECT_EQ(PlaneOf(level.Ptr()), Reference::LevelImage(source, c.levels, c.threshold, c.start, c.weight));
    }
}

TEST(MinMaxPyramid, RangeAtTheThresholdKeepsAndAboveBlends)
{
    // One pixel of a uniform 100 block raised by 55 or 56: the coarsest level's mid-range everywhere, or the
    // blend of mean 114 and mid-range 128 in the top-left block, expanded.
    for (const int raised : { 155, 156 }) {
        std::vector<uint8_t> pixels(16, 100);
        pixels[0] = static_cast<uint8_t>(raised);
        Image::CMinMaxPyramid pyramid(MakeGrayImage(4, 4, pixels).Ptr(), 2, 55);
        // For 155 the range is 55, not above the threshold, and the coarsest value (155 + 100) >>
        // 1 = 127 is kept. For 156 the range is 56: level 0 becomes 121 beside 128, and the first
        // row expands to 121, (363 + 128 + 2) >> 2 = 123, (121 + 384 + 2) >> 2 = 126 and 128.
        const CPlane expected = raised == 155
            ? CPlane(4, std::vector<int>(4, 127))
            : CPlane{ { 121, 123, 126, 128 }, { 123, 124, 127, 128 }, { 126, 127, 128, 128 }, { 128, 128, 128, 128 } };
        EXPECT_EQ(PlaneOf(pyramid.BuildLevelImage(0, 128).Ptr()), expected) << raised;
    }
}

TEST(MinMaxPyramid, UniformStaysUniform)
{
    for (const int v : { 0, 77, 255 }) {
        const auto image = MakeGrayImage(300, 200, std::vector<uint8_t>(300 * 200, static_cast<uint8_t>(v)));
        // The shorter side of 200 allows at most 8 levels. Every range is 0, so the coarsest value
        // passes through all the expansions, where (3v + v + 2) >> 2 gives v again.
        for (const int levels : { 7, 8 }) {
            Image::CMinMaxPyramid pyramid(image.Ptr(), levels, 55);
            EXPECT_EQ(PlaneOf(pyramid.BuildLevelImage(0, 128).Ptr()), CPlane(200, std::vector<int>(300, v)));
        }
    }
}

TEST(MinMaxPyramid, LevelImageOfALazySourceIsStripInvariant)
{
    const auto source = MakeRandomImage(1, 123, 77, 8);
    ExpectStripInvariant(source.Ptr(), [](const Image::IImage* image) {
        // The pyramid is built anew inside the callback for each image handed in, so both the
        // building and the level image depend on how that image delivers its lines.
        Image::CMinMaxPyramid pyramid(image, 6, 30);
        return pyramid.BuildLevelImage(2, 128);
    });
}

TEST(MinMaxPyramid, Failures)
{
    const auto gray = MakeGrayImage(33, 33, std::vector<uint8_t>(33 * 33, 1));
    EXPECT_INTERNAL_ERROR(Image::CMinMaxPyramid(nullptr, 2, 55), "minmaxpyramid", 53);
    EXPECT_INTERNAL_ERROR(Image::CMinMaxPyramid(MakeRandomImage(2, 8, 8, 1).Ptr(), 2, 55), "minmaxpyramid", 54);
    // 33 x 33 allows six levels, since 2^6 is the first power to reach 33. Seven and -1 fall on
    // either side of the range and give the same report.
    EXPECT_INTERNAL_ERROR(Image::CMinMaxPyramid(gray.Ptr(), 7, 55), "minmaxpyramid", 58);
    EXPECT_INTERNAL_ERROR(Image::CMinMaxPyramid(gray.Ptr(), -1, 55), "minmaxpyramid", 58);
    // An odd width and an odd height are reported from different lines, so each needs its own
    // case.
    EXPECT_INTERNAL_ERROR(Image::ReduceMin(MakeGrayImage(3, 2, { 1, 2, 3, 4, 5, 6 }).Ptr()), "minmaxpyramid", 22);
    EXPECT_INTERNAL_ERROR(Image::ReduceMean(MakeGrayImage(2, 3, { 1, 2, 3, 4, 5, 6 }).Ptr()), "minmaxpyramid", 23);
    // Level 0 of no levels halves the source itself.
    EXPECT_INTERNAL_ERROR(Image::CMinMaxPyramid(gray.Ptr(), 0, 55), "minmaxpyramid", 22);
    Image::CMinMaxPyramid none(MakeGrayImage(2, 2, { 1, 2, 3, 4 }).Ptr(), 0, 55);
    // With no levels the last level would be -1, so this start gets past the upper bound and is
    // reported from another line than start 6 of six levels below.
    EXPECT_INTERNAL_ERROR(none.BuildLevelImage(-1, 128), "minmaxpyramid", 97);
    Image::CMinMaxPyramid pyramid(gray.Ptr(), 6, 55);
    EXPECT_INTERNAL_ERROR(pyramid.BuildLevelImage(6, 128), "minmaxpyramid", 96);
    EXPECT_INTERNAL_ERROR(pyramid.GetMinLevel(6), "minmaxpyramid", 70);
    EXPECT_INTERNAL_ERROR(pyramid.GetMeanLevel(-1), "minmaxpyramid", 70);
    // The source is padded to 64 x 64, so level 0 is 32 x 32 and a 2 x 2 image does not fit it.
    EXPECT_INTERNAL_ERROR(Image::CombinePyramidLevel(pyramid, MakeGrayImage(2, 2, { 0, 0, 0, 0 }).Ptr(),
                              pyramid.GetMinLevel(0).Ptr(), pyramid.GetMaxLevel(0).Ptr(), pyramid.GetMeanLevel(0).Ptr(), 0, 128),
        "minmaxpyramid", 140);
    // Unequal resolutions, padded or halved.
    const auto info = Services()->CreateImageInfo(6, 6, 300, 200, nullptr, nullptr);
    const auto unequal = Services()->CreateWritableGrayImage(info.Ptr(), 4);
    // Sides of 6 are even and allow two levels, so the size checks pass and the report comes from
    // the creation of the image info.
    EXPECT_INTERNAL_ERROR(Image::ReduceMax(unequal.Ptr()), "image.imageinfo", 33);
    EXPECT_INTERNAL_ERROR(Image::CMinMaxPyramid(unequal.Ptr(), 2, 55), "image.imageinfo", 33);
    EXPECT_INTERNAL_ERROR(Image::ExpandTwice(unequal.Ptr()), "image.imageinfo", 33);
}
