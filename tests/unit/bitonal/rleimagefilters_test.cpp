// The stroke fetchers built directly, against per-line pixel rules on random images: runs dropped or gaps
// filled up to N, dilation and erosion along rows with a white border, the topology-keeping line operations;
// the worked lines; strips in any order; huge distances.
#include <random>
#include <gtest/gtest.h>
#include "bitonal/rleimagefilters.h"
#include "rle/rleline.h"
#include "support/testsupport.h"

using namespace TestSupport;

namespace {

// RowRule works out the first four rules pixel by pixel. R_Widen and R_Narrow go through the
// run-line operations in Expected, and RowRule would give a blank row for them.
enum TRule { R_Black, R_White, R_Expand, R_Contract, R_Widen, R_Narrow };

// The rule along one row of pixels (1 = black).
std::vector<uint8_t> RowRule(const std::vector<uint8_t>& row, TRule rule, int n)
{
    const int w = static_cast<int>(row.size());
    std::vector<uint8_t> out(row.size(), 0);
    // Runs are half-open pairs, first black pixel and the one after the last, so second - first is
    // the length and a run that reaches the edge ends at w.
    std::vector<std::pair<int, int>> runs;
    for (int x = 0; x < w;) {
        if (!row[x]) {
            ++x;
            continue;
        }
        int e = x;
        while (e < w && row[e]) {
            ++e;
        }
        runs.emplace_back(x, e);
        x = e;
    }
    switch (rule) {
    case R_Black:
        for (const auto& r : runs) {
            // The comparison is strict: a run of exactly n pixels is dropped and one of n + 1 is
            // kept whole.
            if (r.second - r.first > n) {
                std::fill(out.begin() + r.first, out.begin() + r.second, 1);
            }
        }
        break;
    case R_White:
        out = row;
        // Starting at the second run limits the filling to gaps between two runs. White before the
        // first run and after the last one stays, however short it is, and a gap of exactly n is
        // filled.
        for (size_t i = 1; i < runs.size(); ++i) {
            if (runs[i].first - runs[i - 1].second <= n) {
                std::fill(out.begin() + runs[i - 1].second, out.begin() + runs[i].first, 1);
            }
        }
        break;
    case R_Expand:
        for (int x = 0; x < w; ++x) {
            // The window is cut to the row, so pixels outside add no black. The search ends at the
            // first black pixel found.
            for (int k = std::max(0, x - n); k <= std::min(w - 1, x + n) && !out[x]; ++k) {
                out[x] = row[k];
            }
        }
        break;
    case R_Contract:
        for (int x = 0; x < w; ++x) {
            bool all = true;
            for (int k = x - n; k <= x + n && all; ++k) {
                // Positions outside the row count as white, so a run touching the edge is
                // shortened there too. With n = 1 a row of three black pixels keeps only the
                // middle one.
                all = k >= 0 && k < w && row[k];
            }
            out[x] = all;
        }
        break;
    default:
        break;
    }
    return out;
}

CPixels Expected(const CPixels& source, TRule rule, int n)
{
    CPixels out = source;
    for (int y = 0; y < source.Height; ++y) {
        std::vector<uint8_t> row(source.Data.begin() + static_cast<ptrdiff_t>(y) * source.Width,
            source.Data.begin() + static_cast<ptrdiff_t>(y + 1) * source.Width);
        if (rule == R_Widen || rule == R_Narrow) {
            // The line operations themselves, tested against their own pixel rules elsewhere.
            const std::vector<int16_t> line = EncodeLine(row.data(), source.Width);
            std::vector<int16_t> result(line.size() + 4);
            if (rule == R_Widen) {
                RLELineWiden(line.data(), result.data(), source.Width, n);
            } else {
                RLELineNarrow(line.data(), result.data(), n);
            }
            row = ExpandLine(result.data(), source.Width);
        } else {
            row = RowRule(row, rule, n);
        }
        std::copy(row.begin(), row.end(), out.Data.begin() + static_cast<ptrdiff_t>(y) * source.Width);
    }
    return out;
}

CTransform Fetcher(TRule rule, int n)
{
    // The rule and distance are captured by value, so the returned function stays valid after this
    // call. Each use builds a new fetcher over the image it is given.
    return [rule, n](const Image::IImage* image) -> LObj::CPtr<Image::IImage> {
        switch (rule) {
        case R_Black:
            return LazyImageOf(LObj::CPtr<Image::CRleBlackFilter>(new Image::CRleBlackFilter(image, n)));
        case R_White:
            return LazyImageOf(LObj::CPtr<Image::CRleWhiteFilter>(new Image::CRleWhiteFilter(image, n)));
        case R_Expand:
        case R_Widen:
            // The last argument chooses between plain growth and the topology-keeping widening;
            // the contracting fetcher below takes the same kind of flag.
            return LazyImageOf(LObj::CPtr<Image::CRleExpandStrokes>(new Image::CRleExpandStrokes(image, n, rule == R_Widen)));
        default:
            return LazyImageOf(LObj::CPtr<Image::CRleContractStrokes>(new Image::CRleContractStrokes(image, n, rule == R_Narrow)));
        }
    };
}

} // namespace

TEST(RleImageFilters, EveryRuleAgreesWithItsPixelRule)
{
    const LObj::CPtr<Image::IImage> image = MakeRandomImage(Image::C_BW, 211, 37, 9);
    const CPixels source = ReadPixels(image.Ptr());
    for (TRule rule : { R_Black, R_White, R_Expand, R_Contract, R_Widen, R_Narrow }) {
        for (int n : { 0, 1, 2, 5 }) {
            // The two run filters are tested from 1 up. For the other rules 0 is a valid distance,
            // and plain expansion or contraction by 0 returns the row unchanged.
            if (n == 0 && (rule == R_Black || rule == R_White)) {
                continue;
            }
            SCOPED_TRACE(::testing::Message() << "rule " << rule << ", N " << n);
            EXPECT_SAME_PIXELS(ExpectStripInvariant(image.Ptr(), Fetcher(rule, n)), Expected(source, rule, n));
        }
    }
}

TEST(RleImageFilters, WorkedLinesAndHugeDistances)
{
    const LObj::CPtr<Image::IImage> runs = MakeBWImage({ ".....##..###." }); // [5, 7) and [9, 12), 13 wide
    // The runs grow to [4, 8) and [8, 13), which touch and must come out as one run. The second
    // stops at the width.
    EXPECT_IMAGE_ART(Fetcher(R_Expand, 1)(runs.Ptr()).Ptr(), { "....#########" });
    const LObj::CPtr<Image::IImage> shorts = MakeBWImage({ "#.##.....###..." });
    // The runs are [0, 1), [2, 4) and [9, 12). Contraction by 1 uses up the first two and leaves
    // pixel 10 of the third.
    EXPECT_IMAGE_ART(Fetcher(R_Contract, 1)(shorts.Ptr()).Ptr(), { "..........#...." });
    EXPECT_IMAGE_ART(Fetcher(R_Black, 1)(shorts.Ptr()).Ptr(), { "..##.....###..." });
    // The gap at pixel 1 is one wide and closes, while the gap of five before the last run and the
    // white after it remain.
    EXPECT_IMAGE_ART(Fetcher(R_White, 1)(shorts.Ptr()).Ptr(), { "####.....###..." });
    // Distances past the width act as the width: nothing overflows.
    for (TRule rule : { R_Black, R_White, R_Expand, R_Contract, R_Widen, R_Narrow }) {
        const CPixels result = ReadPixels(Fetcher(rule, INT32_MAX)(shorts.Ptr()).Ptr());
        // The reference is given 15, the width of the line, because x + n in RowRule would itself
        // overflow with INT32_MAX.
        EXPECT_SAME_PIXELS(result, Expected(ReadPixels(shorts.Ptr()), rule, 15)) << rule;
    }
    EXPECT_INTERNAL_ERROR(Image::CRleBlackFilter(nullptr, 1), "rleimagefilters", 29);
    EXPECT_INTERNAL_ERROR(Image::CRleBlackFilter(MakeRandomImage(Image::C_Gray, 3, 3, 1).Ptr(), 1), "rleimagefilters", 30);
    // Each fetcher class checks the row in its own Fetch, so each rule has its own expected line.
    const struct {
        TRule Rule;
        int Line;
    } rows[] = { { R_Black, 55 }, { R_White, 82 }, { R_Expand, 110 }, { R_Contract, 149 } };
    for (const auto& r : rows) {
        const LObj::CPtr<Image::IImage> image = MakeBWImage({ "#." });
        LObj::CPtr<Image::IRLEImageFetcher> fetcher;
        if (r.Rule == R_Black) {
            fetcher = new Image::CRleBlackFilter(image.Ptr(), 1);
        } else if (r.Rule == R_White) {
            fetcher = new Image::CRleWhiteFilter(image.Ptr(), 1);
        } else if (r.Rule == R_Expand) {
            fetcher = new Image::CRleExpandStrokes(image.Ptr(), 1, false);
        } else {
            fetcher = new Image::CRleContractStrokes(image.Ptr(), 1, false);
        }
        // The image has a single row, so row 1 is the first one past the end. It must be refused
        // before the null destination matters.
        EXPECT_INTERNAL_ERROR(fetcher->Fetch(1, nullptr), "rleimagefilters", r.Line);
    }
}
