// The fast quality detector. A block is 64 pixels wide, so its dark pixels are one 64-bit mask per row: runs,
// boundary pixels and the column runs (through a bit transposition) come from the masks. The difference
// histograms are kept by absolute difference, which is all the edge threshold and the tails read, and only for
// text blocks, the only ones that read them.
#include "fastqualitydetectorold.h"
#include <algorithm>
#include <cstring>
#include <emmintrin.h>
#include "objectmodel.h"

namespace Image {

// Measures a gray image over 64 x 64 blocks inside a margin and turns the sums into a fixed set of
// float features. FastQualityDetectorOld walks the blocks and holds 66 rows at a time through
// CBand. AnalyseBlock sorts a block by gray range, boundary length and dark area, and passes on to
// AnalyseTextBlock only those that look like text. All results gather in one CTotals, which
// SetFeatures scales once after the last block.
const CFastQualityFeatureName FastQualityFeatureNames[FQF_Count] = {
    { FQF_OrientationRatioHorizontal, "FQF_OrientationRatioHorizontal" },
    { FQF_OrientationRatioVertical, "FQF_OrientationRatioVertical" },
    { FQF_OrientationRatioDiagonal1, "FQF_OrientationRatioDiagonal1" },
    { FQF_OrientationRatioDiagonal2, "FQF_OrientationRatioDiagonal2" },
    { FQF_MeanRatio, "FQF_MeanRatio" },
    { FQF_LowDynamicRangeBlocksRatio, "FQF_LowDynamicRangeBlocksRatio" },
    { FQF_DarkBlocksRatio, "FQF_DarkBlocksRatio" },
    { FQF_TextBlocksRatio, "FQF_TextBlocksRatio" },
    { FQF_Perimeter, "FQF_Perimeter" },
    { FQF_DynamicRange, "FQF_DynamicRange" },
    { FQF_LowDRMeanLuminance, "FQF_LowDRMeanLuminance" },
    { FQF_Impulse, "FQF_Impulse" },
    { FQF_Minimum, "FQF_Minimum" },
    { FQF_Maximum, "FQF_Maximum" },
    { FQF_HorLettersStrokesWidth, "FQF_HorLettersStrokesWidth" },
    { FQF_VertLettersStrokesWidth, "FQF_VertLettersStrokesWidth" },
    { FQF_LettersWidth, "FQF_LettersWidth" },
    { FQF_LettersHeight, "FQF_LettersHeight" },
    { FQF_WhiteStrokes, "FQF_WhiteStrokes" },
    { FQF_WhiteSpace, "FQF_WhiteSpace" },
    { FQF_SuspiciousBlocksRatio, "FQF_SuspiciousBlocksRatio" },
    { FQF_SigmaRatio, "FQF_SigmaRatio" },
    { FQF_SigmaRatioTextToNonText, "FQF_SigmaRatioTextToNonText" },
    { FQF_SigmaRatioGlobalToNonText, "FQF_SigmaRatioGlobalToNonText" },
    { FQF_SigmaRatioGlobalToText, "FQF_SigmaRatioGlobalToText" },
    { FQF_AverageSigmaLuminanceTextBlock, "FQF_AverageSigmaLuminanceTextBlock" },
    { FQF_AverageSigmaLuminanceGlobal, "FQF_AverageSigmaLuminanceGlobal" },
    { FQF_AverageSigmaLuminanceNonTextBlock, "FQF_AverageSigmaLuminanceNonTextBlock" },
};

namespace {

const char* const kFile = "fastqualitydetectorold";
// A block row must fill a uint64_t exactly. The rounding shift by 12 and the divisor 4095 in
// AnalyseBlock also rest on 64 * 64 = 4096 pixels.
const int Block = 64;
// The block's rows and the one above and below it.
const int BandRows = Block + 2;
// Run lengths go from 0 to 64, so there is one bin more than pixels in a row.
const int RunBins = Block + 1;

// Sums over the whole image; 64-bit, as a page near the size limit passes 2^31 in the variance sums.
struct CTotals {
    int64_t LowDRCount = 0;
    int64_t TextCount = 0;
    int64_t DarkBlockCount = 0;
    int64_t SuspiciousCount = 0;
    int64_t LowDRMeanSum = 0;
    // Takes the variance of all blocks, whereas the next two split it between text blocks and the
    // others.
    int64_t GlobalVariance = 0;
    int64_t TextVariance = 0;
    int64_t NonTextVariance = 0;
    int64_t BoundarySum = 0;
    int64_t DarkSum = 0;
    int64_t RangeSum = 0;
    // Indexed by direction in the order of CountDifferences: horizontal, vertical, diagonal,
    // anti-diagonal.
    int64_t TailSum[4] = {};
    int64_t HalfTailSum[4] = {};
    int64_t HorStroke = 0;
    int64_t VertStroke = 0;
    int64_t LettersWidth = 0;
    int64_t LettersHeight = 0;
    int64_t WhiteStrokes = 0;
    int64_t WhiteSpace = 0;
};

// The run lengths of one row or column of a block: it starts as a light run, so a dark first pixel counts a
// light run of length 0, and the last run is counted at the end.
inline void CountRuns(uint64_t dark, int* darkRuns, int* lightRuns)
{
    int pos = 0;
    bool inDark = false;
    while (pos < Block) {
        // Looks for the first pixel of the other kind from pos on. The shift brings in zeros, so 0
        // means that the run reaches the end. With only bits 0 to 2 set, the row counts a light
        // run of 0, a dark one of 3 and a light one of 61.
        const uint64_t other = (inDark ? ~dark : dark) >> pos;
        const int length = other == 0 ? Block - pos : __builtin_ctzll(other);
        (inDark ? darkRuns : lightRuns)[length] += 1;
        pos += length;
        inDark = !inDark;
    }
}

// a[i] bit j := a[j] bit i, by swapping ever smaller off-diagonal blocks.
void TransposeBits(uint64_t* a)
{
    uint64_t m = 0x00000000FFFFFFFFull;
    // The mask follows the block size: after the 32-bit halves it becomes 0x0000FFFF0000FFFF for j
    // = 16, and so on down to single bits.
    for (int j = 32; j != 0; j >>= 1, m ^= m << j) {
        // Visits just the indices with bit j clear, as a[k | j] is the partner handled in the same
        // step. For j = 16, k goes from 15 straight to 32.
        for (int k = 0; k < Block; k = ((k | j) + 1) & ~j) {
            const uint64_t t = ((a[k] >> j) ^ a[k | j]) & m;
            a[k] ^= t << j;
            a[k | j] ^= t;
        }
    }
}

// The shortest length such that runs up to it cover at least p pixels; a run weighs as many pixels
// as it is long. Ten runs of 1 and twenty of 2 give 10, then 50, so p = 45 yields 2. Runs of
// length 0 are left out, and 65 means that p was not reached.
int ShortQuantile(const int* runs, int p)
{
    int sum = 0;
    for (int length = 1; length <= Block; ++length) {
        sum += length * runs[length];
        if (sum >= p) {
            return length;
        }
    }
    return Block + 1;
}

// The same count from the long end: the greatest length such that runs at least that long cover p
// pixels, or 0 if they never do.
int LongQuantile(const int* runs, int p)
{
    int sum = 0;
    for (int length = Block; length >= 1; --length) {
        sum += length * runs[length];
        if (sum >= p) {
            return length;
        }
    }
    return 0;
}

// The four directions' histograms of |difference| (horizontal, vertical, diagonal, anti-diagonal).
void CountDifferences(const CGrayColor* const* rows, int x0, int (*histograms)[256])
{
    // The size is spelled out because histograms is a pointer here, and its sizeof would not cover
    // the four tables.
    std::memset(histograms, 0, sizeof(int) * 4 * 256);
    for (int y = 0; y < Block; ++y) {
        // rows[0] is the row above the block, hence y + 1. The loop also reads one pixel left and
        // right of the block, so the caller must keep it off the image border. Indexing through a
        // byte pointer requires a CGrayColor to be one byte.
        const uint8_t* c = &rows[y + 1][x0].Value;
        const uint8_t* u = &rows[y][x0].Value;
        for (int i = 0; i < Block; ++i) {
            const int v = c[i];
            histograms[0][std::abs(v - c[i - 1])] += 1;
            histograms[1][std::abs(v - u[i])] += 1;
            histograms[2][std::abs(v - u[i - 1])] += 1;
            histograms[3][std::abs(v - u[i + 1])] += 1;
        }
    }
}

// Differences beyond t: a directional tail.
int Tail(const int* histogram, int t)
{
    int sum = 0;
    for (int m = t + 1; m < 256; ++m) {
        sum += histogram[m];
    }
    return sum;
}

void AnalyseTextBlock(const CGrayColor* const* rows, int x0, int dark, int boundary, const int (*runs)[RunBins],
    CTotals& totals)
{
    int differences[4][256];
    CountDifferences(rows, x0, differences);
    // The signed histograms' walk from both ends, C[k] + C[510 - k]: |d| = 255 - k, and d = 0 twice at k = 255.
    int64_t acc = 0;
    int k = 0;
    // Takes the strongest differences first, until the four directions together hold at least four
    // per boundary pixel.
    while (acc < 4 * boundary && k <= 510) {
        const int m = std::abs(255 - k);
        const int count = differences[0][m] + differences[1][m] + differences[2][m] + differences[3][m];
        acc += k == 255 ? 2 * count : count;
        k += 1;
    }
    // k has already moved past the last bin counted, and Tail takes only values above t, so that
    // bin is included. If the walk ends at a difference of 40, k is 216 and t is 39.
    const int t = std::max(0, 255 - k);
    const int t50 = t * 50 / 100;
    for (int direction = 0; direction < 4; ++direction) {
        totals.TailSum[direction] += Tail(differences[direction], t);
        // Halving the threshold can only add differences, so this sum is never below the tail sum.
        // The floor of 1 keeps it positive when a direction has none.
        totals.HalfTailSum[direction] += std::max(1, Tail(differences[direction], t50));
    }
    // Pixel counts, to match the pixel-weighted quantiles. For 500 dark pixels they are 50, 150
    // and, from the 3596 light ones, 1798.
    const int p10 = dark * 10 / 100;
    const int p30 = dark * 30 / 100;
    const int p50 = (Block * Block - dark) * 50 / 100;
    // The order is the one in which AnalyseBlock fills the tables: dark runs in rows, dark in
    // columns, light in rows, light in columns.
    const int* horDark = runs[0];
    const int* vertDark = runs[1];
    const int* horLight = runs[2];
    const int* vertLight = runs[3];
    totals.HorStroke += ShortQuantile(horDark, p10);
    totals.VertStroke += ShortQuantile(vertDark, p10);
    totals.LettersWidth += LongQuantile(horDark, p30);
    totals.LettersHeight += LongQuantile(vertDark, p30);
    // Light runs of both directions are pooled, but the target is still a tenth of the dark
    // pixels.
    int sum = 0;
    for (int length = 1; length <= Block; ++length) {
        sum += length * (horLight[length] + vertLight[length]);
        if (sum >= p10) {
            totals.WhiteStrokes += length;
            break;
        }
    }
    totals.WhiteSpace += std::min(LongQuantile(horLight, p50), LongQuantile(vertLight, p50));
}

// rows[k]: image row y0 - 1 + k.
void AnalyseBlock(const CGrayColor* const* rows, int x0, CTotals& totals)
{
    // int is wide enough: 4096 squares of 255 come to 266342400.
    int lo = 255, hi = 0, sum = 0, squares = 0;
    for (int y = 0; y < Block; ++y) {
        const uint8_t* p = &rows[y + 1][x0].Value;
        for (int i = 0; i < Block; ++i) {
            const int v = p[i];
            lo = std::min(lo, v);
            hi = std::max(hi, v);
            sum += v;
            squares += v * v;
        }
    }
    const int range = hi - lo;
    const int mean = (sum + 2048) >> 12;
    // Rounded sample variance around the rounded mean. Half the pixels at 100 and half at 120 give
    // mean 110 and (409600 + 2047) / 4095 = 100.
    const int variance = (squares - mean * mean * Block * Block + 2047) / 4095;
    totals.GlobalVariance += variance;
    // Nearly flat blocks leave before any thresholding. Past this point the range is at least 31,
    // so the threshold has pixels on both sides.
    if (range <= 30) {
        totals.LowDRCount += 1;
        totals.LowDRMeanSum += mean;
        totals.NonTextVariance += variance;
        return;
    }
    // Midpoint rounded up. Greater values are darker, so with lo = 10 and hi = 201 the threshold
    // is 106 and pixels from 107 on are dark.
    const int threshold = (hi + 1 + lo) >> 1;
    uint64_t masks[BandRows];
    DarkMasks(rows, x0, threshold, masks, BandRows);
    uint64_t left = 0, right = 0; // bit y: the pixel left and right of the block in its row y is dark
    for (int y = 0; y < Block; ++y) {
        left |= static_cast<uint64_t>(rows[y + 1][x0 - 1].Value > threshold) << y;
        right |= static_cast<uint64_t>(rows[y + 1][x0 + Block].Value > threshold) << y;
    }
    int dark = 0, boundary = 0;
    int runs[4][RunBins] = {};
    for (int y = 0; y < Block; ++y) {
        const uint64_t row = masks[y + 1];
        // Bit i of l is the pixel left of pixel i, and bit i of r the one right of it. The end
        // bits come from outside the block, so a stroke crossing its edge gets no false boundary
        // there.
        const uint64_t l = (row << 1) | ((left >> y) & 1);
        const uint64_t r = (row >> 1) | (((right >> y) & 1) << 63);
        dark += __builtin_popcountll(row);
        // A dark pixel is on the boundary if at least one of its four neighbours is light.
        boundary += __builtin_popcountll(row & ~(l & r & masks[y] & masks[y + 2]));
        CountRuns(row, runs[0], runs[2]);
    }
    // Done in place, so it must wait until the row loop has finished with the masks above and
    // below. Afterwards masks[x + 1] is column x with bit y for row y.
    TransposeBits(masks + 1);
    for (int x = 0; x < Block; ++x) {
        CountRuns(masks[x + 1], runs[1], runs[3]);
    }
    // Boundary pixels are a subset of the dark ones, so this can hold only if the counting is
    // broken.
    if (dark < boundary) {
        LObj::GenerateInternalError(kFile, 232);
        return;
    }
    // Tested before the dark area, so a block with a large dark patch but little outline goes to
    // non-text and not to the dark blocks.
    if (boundary <= 96) {
        totals.NonTextVariance += variance;
        return;
    }
    // 819 is just under a fifth of the 4096 pixels.
    if (dark >= 819) {
        totals.DarkBlockCount += 1;
        totals.NonTextVariance += variance;
        return;
    }
    totals.TextCount += 1;
    totals.TextVariance += variance;
    totals.SuspiciousCount += range <= 90 ? 1 : 0;
    totals.BoundarySum += boundary;
    totals.DarkSum += dark;
    totals.RangeSum += range;
    AnalyseTextBlock(rows, x0, dark, boundary, runs, totals);
}

// The rows of one row of blocks, given back also when a failure passes.
struct CBand {
    CBand(IGrayImageReader* reader, int first) : reader(reader), first(first)
    {
        for (; held < BandRows; ++held) {
            Rows[held] = reader->GetLine(first + held);
        }
    }
    ~CBand()
    {
        for (int k = 0; k < held; ++k) {
            reader->ReleaseLine(first + k);
        }
    }
    // A copy would release the same lines a second time.
    CBand(const CBand&) = delete;
    CBand& operator=(const CBand&) = delete;

    const CGrayColor* Rows[BandRows];

private:
    IGrayImageReader* reader;
    int first;
    int held = 0;
};

float Ratio(int64_t a, int64_t b)
{
    // With no counts at all this gives 0 and not a division by zero.
    return static_cast<float>(a) / static_cast<float>(std::max<int64_t>(1, b));
}

void SetFeatures(const CTotals& totals, int blockCount, LObj::CArray<float>& features)
{
    features.SetSize(FQF_Count);
    float* f = features.GetPtr();
    const float n = static_cast<float>(blockCount);
    const float inverseN = 1.0f / n;
    // Without text blocks the sums divided by tc are 0 and stay 0, but the text block ratio
    // becomes 0.1 / n.
    const float tc = std::max(0.1f, static_cast<float>(totals.TextCount));
    // Without low-range blocks this is 1, so their ratio reads 1 / n and their mean luminance 1.
    const float lc = static_cast<float>(std::max<int64_t>(1, totals.LowDRCount));
    for (int direction = 0; direction < 4; ++direction) {
        f[FQF_OrientationRatioHorizontal + direction] = Ratio(totals.TailSum[direction], totals.HalfTailSum[direction]);
    }
    // Needs the four orientation features to be entries 0 to 3 of the enumeration, as do the
    // sorted values below.
    f[FQF_MeanRatio] = (f[1] + f[0] + f[2] + f[3]) * 0.25f;
    f[FQF_LowDynamicRangeBlocksRatio] = lc * inverseN;
    f[FQF_DarkBlocksRatio] = static_cast<float>(totals.DarkBlockCount) * inverseN;
    f[FQF_TextBlocksRatio] = inverseN * tc;
    f[FQF_Perimeter] = Ratio(totals.BoundarySum, totals.DarkSum);
    f[FQF_DynamicRange] = Ratio(totals.RangeSum, totals.TextCount) * (1.0f / 255.0f);
    // Gray values count ink here, so the mean is turned round: 0 gives a luminance of 1.
    f[FQF_LowDRMeanLuminance] = (255.0f - static_cast<float>(totals.LowDRMeanSum) / lc) * (1.0f / 255.0f);
    float s[4] = { f[0], f[1], f[2], f[3] };
    std::sort(s, s + 4, [](float a, float b) { return a > b; });
    // The mean of the three largest ratios over the smallest. For 0.6, 0.5, 0.4 and 0.2 it is 0.5
    // / 0.2 = 2.5, and the sigma ratio is 0.4 / 0.8 = 0.5.
    f[FQF_Impulse] = ((s[1] + s[0] + s[2]) * (1.0f / 3.0f)) / std::max(0.001f, s[3]);
    f[FQF_Minimum] = s[3];
    f[FQF_Maximum] = s[0];
    f[FQF_SigmaRatio] = (s[0] - s[3]) / std::max(0.001f, s[3] + s[0]);
    // A horizontal stroke's width is measured along the columns.
    f[FQF_HorLettersStrokesWidth] = static_cast<float>(totals.VertStroke) / tc;
    // The width of a vertical stroke is likewise the length of dark runs along the rows.
    f[FQF_VertLettersStrokesWidth] = static_cast<float>(totals.HorStroke) / tc;
    f[FQF_LettersWidth] = static_cast<float>(totals.LettersWidth) / tc;
    f[FQF_LettersHeight] = static_cast<float>(totals.LettersHeight) / tc;
    f[FQF_WhiteStrokes] = static_cast<float>(totals.WhiteStrokes) / tc;
    f[FQF_WhiteSpace] = static_cast<float>(totals.WhiteSpace) / tc;
    f[FQF_SuspiciousBlocksRatio] = static_cast<float>(totals.SuspiciousCount) / tc;
    f[FQF_AverageSigmaLuminanceTextBlock] = static_cast<float>(totals.TextVariance) / tc;
    f[FQF_AverageSigmaLuminanceGlobal] = static_cast<float>(totals.GlobalVariance) * inverseN;
    const float nonText = n - tc;
    // Zero only when all blocks are text; with no text at all the divisor is n - 0.1.
    f[FQF_AverageSigmaLuminanceNonTextBlock] = nonText == 0.0f ? 0.0f : static_cast<float>(totals.NonTextVariance) / nonText;
    const float f27 = std::max(1.0f, f[FQF_AverageSigmaLuminanceNonTextBlock]);
    f[FQF_SigmaRatioTextToNonText] = f[FQF_AverageSigmaLuminanceTextBlock] / f27;
    f[FQF_SigmaRatioGlobalToNonText] = f[FQF_AverageSigmaLuminanceGlobal] / f27;
    f[FQF_SigmaRatioGlobalToText] = f[FQF_AverageSigmaLuminanceGlobal] / f27;
}

} // namespace

// Bit i of masks[y] is set when pixel x0 + i of rows[y] exceeds the threshold, the same masks as
// DarkMasks builds sixteen pixels at a time.
void DarkMasksScalar(const CGrayColor* const* rows, int x0, int threshold, uint64_t* masks, int count)
{
    for (int y = 0; y < count; ++y) {
        const CGrayColor* p = rows[y] + x0;
        uint64_t mask = 0;
        for (int i = 0; i < Block; ++i) {
            mask |= static_cast<uint64_t>(p[i].Value > threshold) << i;
        }
        masks[y] = mask;
    }
}

void DarkMasks(const CGrayColor* const* rows, int x0, int threshold, uint64_t* masks, int count)
{
    // Unsigned bytes compared as signed ones, both sides moved by 128.
    const __m128i bias = _mm_set1_epi8(static_cast<char>(0x80));
    // SSE2 compares bytes only as signed. Flipping the top bit keeps the order: 200 becomes 72 and
    // 100 becomes -28. The threshold must lie in 0 to 255.
    const __m128i limit = _mm_set1_epi8(static_cast<char>(threshold ^ 0x80));
    for (int y = 0; y < count; ++y) {
        const __m128i* p = reinterpret_cast<const __m128i*>(rows[y] + x0);
        uint64_t mask = 0;
        for (int q = 0; q < Block / 16; ++q) {
            const __m128i v = _mm_xor_si128(_mm_loadu_si128(p + q), bias);
            // The 16 compare bits are widened to 64 before the shift, which goes up to 48.
            mask |= static_cast<uint64_t>(static_cast<uint16_t>(_mm_movemask_epi8(_mm_cmpgt_epi8(v, limit)))) << (16 * q);
        }
        masks[y] = mask;
    }
}

// Returns 0 on success, -1 for an image that is not gray and -2 if no block fits; in the last two
// cases features is left as it was.
int FastQualityDetectorOld(const IImage* image, LObj::CArray<float>& features)
{
    if (CheckedPointer(image)->GetColority() != C_Gray) {
        return -1;
    }
    const LObj::CPtr<IGrayImageReader> reader = GetGrayReader(image);
    const LObj::CPtr<IImageInfo> info = image->GetImageInfo();
    const int w = info->GetWidth(), h = info->GetHeight();
    // A hundredth of each side, but at least one pixel, because blocks read their neighbours on
    // all four sides.
    const int my = std::max(1, h / 100), mx = std::max(1, w / 100);
    // For 1000 x 800 the margins are 10 and 8, giving 784 / 64 = 12 rows of 980 / 64 = 15 blocks,
    // 180 in all.
    const int blockCount = ((h - 2 * my) / Block) * ((w - 2 * mx) / Block);
    if (blockCount < 1) {
        return -2;
    }
    CTotals totals;
    int analysed = 0;
    for (int y0 = my; y0 <= h - my - Block; y0 += Block) {
        // Covers rows y0 - 1 to y0 + 64 and gives them back at the end of the pass. Neighbouring
        // bands overlap by two rows, which are fetched again.
        const CBand band(reader.Ptr(), y0 - 1);
        for (int x0 = mx; x0 <= w - mx - Block; x0 += Block) {
            // The loops visit exactly as many blocks as the formula above gives, so this guards
            // the divisor used in SetFeatures.
            if (++analysed > blockCount) {
                LObj::GenerateInternalError(kFile, 371);
                return -2;
            }
            AnalyseBlock(band.Rows, x0, totals);
        }
    }
    SetFeatures(totals, blockCount, features);
    return 0;
}

} // namespace Image
