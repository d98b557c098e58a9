// The Laplacian pyramid against a reference written here from the line tables and the draw order (the C
// runtime's generator reseeded with 0), the hand-worked 4 x 4 case, padding and cropping, the amplification's
// table, and every failure.
#include <cmath>
#include <limits>
#include <gtest/gtest.h>
#include <crt/crt.h>
#include "morphology/laplacianpyramid.h"
#include "support/testsupport.h"

using namespace TestSupport;

namespace {

// The reference: the Part's tables, one offset drawn per line.
struct CReference {
    // Rounding terms 0 ... 31, filled by the test before any offset is drawn. An offset of up to
    // 255 is added to a position in the line, so the table needs 255 entries more than the longest
    // padded side.
    std::vector<int> table;

    // Halves a line with the weights 1, 8, 14, 8, 1 around each even position, which add up to 32.
    // The length must be even and at least 4, as the first output already reads in[2]. Even with
    // the largest term, 255 stays 255: (32 * 255 + 31) >> 5 = 255, so no clamp is needed.
    std::vector<int> ReduceLine(const std::vector<int>& in, int offset) const
    {
        const int n = static_cast<int>(in.size());
        std::vector<int> out(n / 2);
        for (int x = 0; x < n; x += 2) {
            if (x == 0) {
                // The two neighbours missing on the left are mirrored onto in[1] and in[2], which
                // doubles their weights to 16 and 2. The ends round with a fixed 16 and don't use
                // the table.
                out[0] = (14 * in[0] + 16 * in[1] + 2 * in[2] + 16) >> 5;
            } else if (x == n - 2) {
                // Only the farthest right neighbour is missing; mirrored, it falls on in[n - 2]
                // and raises that weight from 14 to 15.
                out[x / 2] = (in[n - 4] + 8 * in[n - 3] + 15 * in[n - 2] + 8 * in[n - 1] + 16) >> 5;
            } else {
                // Inside the line the fixed rounding 16 gives way to a table term, so equal inputs
                // can round differently from place to place and the result depends on the drawn
                // offset.
                out[x / 2] = (in[x - 2] + 8 * in[x - 1] + 14 * in[x] + 8 * in[x + 1] + in[x + 2] + table[offset + x]) >> 5;
            }
        }
        return out;
    }
    // Doubles a line of at least 2 values. Even outputs are weighted 1, 14, 1 around their input,
    // odd ones are the rounded mean of two neighbours.
    std::vector<int> ExpandLine(const std::vector<int>& in, int offset) const
    {
        const int m = static_cast<int>(in.size());
        std::vector<int> out(2 * m);
        for (int i = 0; i < m; ++i) {
            if (i == 0) {
                out[0] = (14 * in[0] + 2 * in[1] + 8) >> 4;
            } else if (i == m - 1) {
                // The missing right neighbour is replaced by the last value itself, hence 15; the
                // weights still add up to 16.
                out[2 * i] = (in[m - 2] + 15 * in[m - 1] + 8) >> 4;
            } else {
                // The sum is divided by 16 here, not 32, so the table term is halved to 0 ... 15.
                out[2 * i] = (in[i - 1] + 14 * in[i] + in[i + 1] + (table[offset + 2 * i] >> 1)) >> 4;
            }
            // The last odd output has no right neighbour and repeats the last input.
            out[2 * i + 1] = i == m - 1 ? in[m - 1] : (in[i] + in[i + 1] + 1) >> 1;
        }
        return out;
    }
    // Lets the line functions work on columns. The plane must have at least one row, since the
    // width is read from the first.
    static CPlane Transposed(const CPlane& p)
    {
        CPlane t(p[0].size(), std::vector<int>(p.size()));
        for (size_t y = 0; y < p.size(); ++y) {
            for (size_t x = 0; x < p[0].size(); ++x) {
                t[x][y] = p[y][x];
            }
        }
        return t;
    }
    // Rows first, then the columns of the halved result. The order fixes both the rounding and the
    // draws: a 64 x 48 plane takes 48 offsets for its rows, then 32 for the remaining columns.
    // Swapping the passes would shift every later draw.
    CPlane Reduce(const CPlane& p) const
    {
        CPlane rows;
        for (const auto& row : p) {
            rows.push_back(ReduceLine(row, crt_rand() & 255));
        }
        CPlane columns;
        for (const auto& column : Transposed(rows)) {
            columns.push_back(ReduceLine(column, crt_rand() & 255));
        }
        return Transposed(columns);
    }
    // The passes run the other way round from Reduce: columns first, then the rows of the doubled
    // height. A 32 x 24 plane draws 32 offsets, then 48.
    CPlane Expand(const CPlane& p) const
    {
        CPlane columns;
        for (const auto& column : Transposed(p)) {
            columns.push_back(ExpandLine(column, crt_rand() & 255));
        }
        CPlane rows;
        for (const auto& row : Transposed(columns)) {
            rows.push_back(ExpandLine(row, crt_rand() & 255));
        }
        return rows;
    }
};

// A difference of 0 is stored as 127. Differences from -127 to 128 fit; larger ones are clamped,
// and Sum can't restore them.
CPlane Difference(const CPlane& a, const CPlane& b) // clamp(a - b + 127)
{
    CPlane out = a;
    for (size_t y = 0; y < a.size(); ++y) {
        for (size_t x = 0; x < a[0].size(); ++x) {
            out[y][x] = std::min(255, std::max(0, a[y][x] - b[y][x] + 127));
        }
    }
    return out;
}

// Undoes Difference wherever that did not clamp: 100 over 68 is stored as 159, and 68 + 159 - 127
// gives 100 again.
CPlane Sum(const CPlane& a, const CPlane& b) // clamp(a + b - 127)
{
    CPlane out = a;
    for (size_t y = 0; y < a.size(); ++y) {
        for (size_t x = 0; x < a[0].size(); ++x) {
            out[y][x] = std::min(255, std::max(0, a[y][x] + b[y][x] - 127));
        }
    }
    return out;
}

} // namespace

TEST(LaplacianPyramid, LevelsAndCollapseLikeTheReference)
{
    crt_srand(77);
    for (int trial = 0; trial < 12; ++trial) {
        const int w = 8 + crt_rand() % 63;
        const int h = 8 + crt_rand() % 63;
        int k = 0;
        while ((1 << k) < std::min(w, h)) {
            ++k;
        }
        // The smaller side is at least 8, so k is at least 3 and the modulus at least 2. The
        // result lies in 1 ... k - 1, the range the constructor accepts.
        const int levels = 1 + crt_rand() % (k - 1);
        const unsigned seed = static_cast<unsigned>(crt_rand());
        SCOPED_TRACE(testing::Message() << w << " x " << h << ", " << levels << " levels");
        const LObj::CPtr<Image::IImage> image = MakeRandomImage(1, w, h, seed);
        const CPlane source = PlaneOf(image.Ptr());
        // The generator is shared and is reset to 0 below, which would give every trial the same
        // size. One number is drawn beforehand and seeds the next trial at the end.
        const int state = crt_rand();

        // The reference, drawing in the same order.
        crt_srand(0);
        // Rounds a side up to a multiple of 2^levels so that each halving is exact: 61 with 3
        // levels becomes ((60 + 8) >> 3) << 3 = 64, while 64 stays 64.
        const int pw = ((w - 1 + (1 << levels)) >> levels) << levels;
        const int ph = ((h - 1 + (1 << levels)) >> levels) << levels;
        CReference ref;
        // The table takes the first draws after the reset; the line offsets follow in the same
        // sequence, so its length also decides which offsets come next.
        for (int i = 0; i < std::max(pw, ph) + 255; ++i) {
            ref.table.push_back(crt_rand() & 31);
        }
        std::vector<CPlane> g(1, CPlane(ph, std::vector<int>(pw)));
        for (int y = 0; y < ph; ++y) {
            for (int x = 0; x < pw; ++x) {
                // Padding repeats the last column and row, to the right and below only.
                g[0][y][x] = source[std::min(y, h - 1)][std::min(x, w - 1)];
            }
        }
        // The whole Gaussian chain is reduced before any level is expanded; mixing the two loops
        // would hand the offsets to other lines.
        for (int l = 1; l <= levels; ++l) {
            g.push_back(ref.Reduce(g[l - 1]));
        }
        std::vector<CPlane> d;
        for (int l = 0; l < levels; ++l) {
            d.push_back(Difference(g[l], ref.Expand(g[l + 1])));
        }
        Image::CLaplacianPyramid pyramid(image.Ptr(), levels);
        for (int l = 0; l <= levels; ++l) {
            EXPECT_EQ(PlaneOf(pyramid.GetGaussianLevel(l)), g[l]) << "Gaussian level " << l;
        }
        for (int l = 0; l < levels; ++l) {
            EXPECT_EQ(PlaneOf(pyramid.GetDetailLevel(l)), d[l]) << "detail level " << l;
        }
        // The collapse draws on from where the construction left the generator: replayed for the reference.
        const auto replayConstruction = [&] {
            crt_srand(0);
            for (size_t i = 0; i < ref.table.size(); ++i) {
                crt_rand();
            }
            std::vector<CPlane> again(1, g[0]);
            for (int l = 1; l <= levels; ++l) {
                again.push_back(ref.Reduce(again[l - 1]));
            }
            for (int l = 0; l < levels; ++l) {
                // The result is dropped on purpose: only the number of draws matters, and that
                // depends on the plane's size, not on its values.
                ref.Expand(again[l + 1]);
            }
        };
        replayConstruction();
        const LObj::CPtr<Image::IImage> collapsed = pyramid.Collapse();
        // Collapse has drawn its own offsets by now, so the generator is put back once more to
        // give the reference the same ones.
        replayConstruction();
        CPlane expected = g[levels];
        // From the coarsest level to the finest, each expansion taking its offsets in that order.
        for (int l = levels - 1; l >= 0; --l) {
            expected = Sum(ref.Expand(expected), d[l]);
        }
        // Padding sits at the right and the bottom, so keeping the first h rows and w columns
        // removes it.
        expected.resize(h);
        for (auto& row : expected) {
            row.resize(w);
        }
        EXPECT_EQ(PlaneOf(collapsed.Ptr()), expected);
        crt_srand(static_cast<unsigned>(state));
    }
}

TEST(LaplacianPyramid, HandWorkedFourByFour)
{
    const LObj::CPtr<Image::IImage> image = MakeGrayImage(4, 4, { 0, 0, 100, 100, 0, 0, 100, 100, 0, 0, 100, 100, 0, 0, 100, 100 });
    Image::CLaplacianPyramid pyramid(image.Ptr(), 1);
    // The row 0, 0, 100, 100 gives (2 * 100 + 16) >> 5 = 6 and (23 * 100 + 16) >> 5 = 72. Lines of
    // 4 have no inner position, so the random table plays no part.
    EXPECT_EQ(PlaneOf(pyramid.GetGaussianLevel(1)), (CPlane{ { 6, 72 }, { 6, 72 } }));
    // The row 6, 72 expands to 14, 39, 68, 72; taken from 0, 0, 100, 100 with 127 added, that
    // leaves 113, 88, 159, 155.
    EXPECT_EQ(PlaneOf(pyramid.GetDetailLevel(0)), CPlane(4, std::vector<int>{ 113, 88, 159, 155 }));
    EXPECT_EQ(PlaneOf(pyramid.Collapse().Ptr()), CPlane(4, std::vector<int>{ 0, 0, 100, 100 }));
    pyramid.AmplifyLevel(2.0, 0, 0);
    // Gain 2 turns the details into 99, 49, 191, 183. Added to 14, 39, 68, 72 less 127 they give
    // -14 and -39, both clamped to 0, then 132 and 128.
    EXPECT_EQ(PlaneOf(pyramid.Collapse().Ptr()), CPlane(4, std::vector<int>{ 0, 0, 132, 128 }));
}

TEST(LaplacianPyramid, PaddingAndCropping)
{
    const LObj::CPtr<Image::IImage> square = MakeRandomImage(1, 64, 64, 3);
    Image::CLaplacianPyramid five(square.Ptr(), 5);
    // 64 is already a multiple of 32, so nothing is padded and level 0 is the caller's own image,
    // not a copy.
    EXPECT_EQ(five.GetGaussianLevel(0), square.Ptr());
    EXPECT_INTERNAL_ERROR(Image::CLaplacianPyramid(square.Ptr(), 6), "laplacianpyramid", 96);

    const LObj::CPtr<Image::IImage> image = MakeRandomImage(1, 100, 37, 4);
    Image::CLaplacianPyramid two(image.Ptr(), 2);
    const CPlane g0 = PlaneOf(two.GetGaussianLevel(0));
    // 37 rounds up to 40 for two levels, while 100 is a multiple of 4 already.
    ASSERT_EQ(g0.size(), 40u);
    ASSERT_EQ(g0[0].size(), 100u);
    const CPlane source = PlaneOf(image.Ptr());
    for (int y = 37; y < 40; ++y) {
        EXPECT_EQ(g0[y], source[36]);
    }
    const LObj::CPtr<Image::IImage> collapsed = two.Collapse();
    const LObj::CPtr<Image::IImageInfo> info = collapsed->GetImageInfo();
    EXPECT_EQ(info->GetWidth(), 100);
    EXPECT_EQ(info->GetHeight(), 37);
    // A side not a multiple of 2^L: the last column repeated.
    const LObj::CPtr<Image::IImage> padded = Image::PadImageToPyramidSize(5, 4, 2, MakeGrayImage(5, 4, std::vector<uint8_t>(20, 9)).Ptr());
    EXPECT_EQ(PlaneOf(padded.Ptr()), CPlane(4, std::vector<int>(8, 9)));
}

TEST(LaplacianPyramid, AmplificationTable)
{
    const LObj::CPtr<Image::IImage> image = MakeRandomImage(1, 64, 48, 9);
    Image::CLaplacianPyramid pyramid(image.Ptr(), 3);
    const CPlane before = PlaneOf(pyramid.GetDetailLevel(1));
    pyramid.AmplifyLevel(2.0, 1, 3);
    const CPlane after = PlaneOf(pyramid.GetDetailLevel(1));
    for (size_t y = 0; y < before.size(); ++y) {
        for (size_t x = 0; x < before[0].size(); ++x) {
            const int v = before[y][x];
            // With threshold 3, values within 3 of the neutral 127 stay as they are. The others
            // move to twice their distance, 127 + 2 (v - 127) = 2v - 127, and are clamped.
            const int expected = v >= 124 && v <= 130 ? v : std::min(255, std::max(0, 2 * v - 127));
            ASSERT_EQ(after[y][x], expected) << v;
        }
    }
    EXPECT_EQ(std::min(255, 2 * 131 - 127), 135);
    EXPECT_EQ(2 * 120 - 127, 113);
    // Gain 1 keeps every value; gains beyond 32 bits and not a number are defined.
    const CPlane level0 = PlaneOf(pyramid.GetDetailLevel(0));
    pyramid.AmplifyLevel(1.0, 0, 0);
    EXPECT_EQ(PlaneOf(pyramid.GetDetailLevel(0)), level0);
    // Must come after the gain 1 check, because it wipes level 0 to the neutral 127.
    pyramid.AmplifyLevel(std::numeric_limits<double>::quiet_NaN(), 0, 0);
    EXPECT_EQ(PlaneOf(pyramid.GetDetailLevel(0)), CPlane(level0.size(), std::vector<int>(level0[0].size(), 127)));
    // Nothing is compared for these extreme gains; the calls only have to return without an error.
    pyramid.AmplifyLevel(1e12, 2, 0);
    pyramid.AmplifyLevel(-std::numeric_limits<double>::infinity(), 2, 0);
    pyramid.AmplifyLevelAuto(1.0, 2, 0);
}

TEST(LaplacianPyramid, BadInputIsReported)
{
    const LObj::CPtr<Image::IImage> gray = MakeRandomImage(1, 16, 16, 1);
    EXPECT_INTERNAL_ERROR(Image::CLaplacianPyramid(nullptr, 1), "laplacianpyramid", 86);
    EXPECT_INTERNAL_ERROR(Image::CLaplacianPyramid(MakeRandomImage(2, 16, 16, 1).Ptr(), 1), "laplacianpyramid", 87);
    // A side of 16 gives k = 4, so 1 to 3 levels are accepted and both 0 and 4 are refused, each
    // with its own number.
    EXPECT_INTERNAL_ERROR(Image::CLaplacianPyramid(gray.Ptr(), 0), "laplacianpyramid", 95);
    EXPECT_INTERNAL_ERROR(Image::CLaplacianPyramid(gray.Ptr(), 4), "laplacianpyramid", 96);
    // A smaller side of 2 or less allows no level; lines of one pixel neither.
    EXPECT_INTERNAL_ERROR(Image::CLaplacianPyramid(MakeRandomImage(1, 40, 2, 1).Ptr(), 1), "laplacianpyramid", 96);
    EXPECT_INTERNAL_ERROR(Image::CLaplacianPyramid(MakeRandomImage(1, 1, 40, 1).Ptr(), 1), "laplacianpyramid", 96);
    // Unequal resolutions.
    const LObj::CPtr<Image::IImageInfoEditor> editor = Create<Image::IImageInfoEditor>(L"Image.ImageInfoEditor");
    const LObj::CPtr<Image::IImageInfo> info = editor->CreateEditableCopy(gray->GetImageInfo().Ptr(), false, false);
    editor->SetResolution(info.Ptr(), 300, 200);
    const LObj::CPtr<Image::IImage> uneven = Services()->CreateWritableGrayImage(info.Ptr(), 4);
    // The error comes from the image info module, not from the pyramid's own checks.
    EXPECT_INTERNAL_ERROR(Image::CLaplacianPyramid(uneven.Ptr(), 1), "image.imageinfo", 33);

    Image::CLaplacianPyramid pyramid(gray.Ptr(), 2);
    // An odd width and an odd height are reported under different numbers.
    EXPECT_INTERNAL_ERROR(pyramid.Reduce(MakeRandomImage(1, 7, 8, 1).Ptr()), "laplacianpyramid", 334);
    EXPECT_INTERNAL_ERROR(pyramid.Reduce(MakeRandomImage(1, 8, 7, 1).Ptr()), "laplacianpyramid", 335);
    // Lines too short, whole rows or columns of an image.
    EXPECT_INTERNAL_ERROR(pyramid.Reduce(MakeRandomImage(1, 8, 2, 1).Ptr()), "laplacianpyramid", 312);
    EXPECT_INTERNAL_ERROR(pyramid.Reduce(MakeRandomImage(1, 2, 8, 1).Ptr()), "laplacianpyramid", 312);
    EXPECT_INTERNAL_ERROR(pyramid.Expand(MakeRandomImage(1, 8, 1, 1).Ptr()), "laplacianpyramid", 361);
    EXPECT_INTERNAL_ERROR(pyramid.Expand(MakeRandomImage(1, 1, 8, 1).Ptr()), "laplacianpyramid", 361);
    EXPECT_INTERNAL_ERROR(pyramid.SubtractLevels(gray.Ptr(), MakeRandomImage(1, 15, 16, 1).Ptr()), "laplacianpyramid", 488);
    EXPECT_INTERNAL_ERROR(pyramid.AddLevels(gray.Ptr(), MakeRandomImage(1, 16, 15, 1).Ptr()), "laplacianpyramid", 489);
    // Two levels have details 0 and 1 only, so 2 is the first index past the end.
    for (int level : { 2, -1, 100 }) {
        EXPECT_INTERNAL_ERROR(pyramid.AmplifyLevel(2.0, level, 0), "laplacianpyramid", 195);
        EXPECT_INTERNAL_ERROR(pyramid.AmplifyLevelAuto(1.0, level, 0), "laplacianpyramid", 254);
    }
    uint8_t line[8] = {};
    uint8_t out[8] = {};
    // Called directly, the line functions report the same numbers as Reduce and Expand do for
    // short images above.
    EXPECT_INTERNAL_ERROR(Image::CLaplacianPyramid::ReduceLine(out, line, 2, line), "laplacianpyramid", 312);
    EXPECT_INTERNAL_ERROR(Image::CLaplacianPyramid::ExpandLine(out, line, 2, line), "laplacianpyramid", 361);
}
