// The min-max pyramid: halvings two source rows at a time and expansions two output rows per source row, sixteen
// pixels a step in SSE2 with the scalar formula for the tails; the level image combined level by level.
#include "minmaxpyramid.h"
#include <emmintrin.h>
#include <algorithm>
#include <climits>
#include "objectmodel.h"
#include "padimagetopyramidsize.h"

namespace Image {

namespace {

const char* const File = "minmaxpyramid";

// The choice is a template argument from Reduce down to the block formulas, so K is a compile-time
// constant and one row loop serves all three halvings.
enum TReduction { R_Min, R_Max, R_Mean };

template <TReduction K> inline uint8_t ReduceBlock(int a, int b, int c, int d)
{
    if (K == R_Min) {
        return static_cast<uint8_t>(std::min(std::min(a, b), std::min(c, d)));
    }
    if (K == R_Max) {
        return static_cast<uint8_t>(std::max(std::max(a, b), std::max(c, d)));
    }
    // The two-stage rounding is the one the SSE2 averages in ReduceEight give, so the tail pixels
    // agree with the vector ones. It can lie above the true mean: for 0, 1, 0, 0 the pairs give 1
    // and 0, and the result is 1.
    return static_cast<uint8_t>((((a + b + 1) >> 1) + ((c + d + 1) >> 1) + 1) >> 1);
}

// Eight blocks of two 16-byte rows into the low bytes of eight 16-bit lanes; each block's right pixel is brought
// beside its left one by the 16-bit shift.
template <TReduction K> inline __m128i ReduceEight(__m128i top, __m128i bottom)
{
    const __m128i low = _mm_set1_epi16(0x00FF);
    if (K == R_Mean) {
        // A lane holds the left pixel in its low byte and the right one in its high byte. The
        // shift brings the right pixel down, so the low byte becomes their rounded average; the
        // high byte is a leftover that the mask removes.
        const __m128i t = _mm_and_si128(_mm_avg_epu8(top, _mm_srli_epi16(top, 8)), low);
        const __m128i b = _mm_and_si128(_mm_avg_epu8(bottom, _mm_srli_epi16(bottom, 8)), low);
        return _mm_avg_epu16(t, b);
    }
    __m128i v = K == R_Min ? _mm_min_epu8(top, bottom) : _mm_max_epu8(top, bottom);
    v = K == R_Min ? _mm_min_epu8(v, _mm_srli_epi16(v, 8)) : _mm_max_epu8(v, _mm_srli_epi16(v, 8));
    // For the maximum the high byte still holds the right pixel. Without the mask the lane would
    // exceed 255, and the pack in ReduceRow would saturate it to a wrong value.
    return _mm_and_si128(v, low);
}

template <TReduction K> void ReduceRow(uint8_t* out, const uint8_t* top, const uint8_t* bottom, int outWidth)
{
    int x = 0;
    // Sixteen outputs take 32 bytes of each source row, so the bound on outWidth also keeps the
    // loads within 2 * outWidth bytes. With outWidth 20 there is one vector step, and four pixels
    // are left to the scalar loop.
    for (; x + 16 <= outWidth; x += 16) {
        const uint8_t* t = top + 2 * x;
        const uint8_t* b = bottom + 2 * x;
        const __m128i first = ReduceEight<K>(_mm_loadu_si128(reinterpret_cast<const __m128i*>(t)),
            _mm_loadu_si128(reinterpret_cast<const __m128i*>(b)));
        const __m128i second = ReduceEight<K>(_mm_loadu_si128(reinterpret_cast<const __m128i*>(t + 16)),
            _mm_loadu_si128(reinterpret_cast<const __m128i*>(b + 16)));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + x), _mm_packus_epi16(first, second));
    }
    for (; x < outWidth; ++x) {
        out[x] = ReduceBlock<K>(top[2 * x], top[2 * x + 1], bottom[2 * x], bottom[2 * x + 1]);
    }
}

LObj::CPtr<IImage> NewGrayImage(int width, int height, int resolution)
{
    return CreateObject<IImageServices>(L"Image.ImageServices")->CreateWritableGrayImage(width, height, resolution, 4);
}

template <TReduction K> LObj::CPtr<IImage> Reduce(const IImage* image)
{
    const LObj::CPtr<IImageInfo> info = CheckedPointer(image)->GetImageInfo();
    const int w = info->GetWidth();
    const int h = info->GetHeight();
    // With an odd side, w / 2 or h / 2 would silently drop the last column or row, so both sides
    // must be even before anything is allocated.
    if (w % 2 != 0) {
        LObj::GenerateInternalError(File, 22);
    }
    if (h % 2 != 0) {
        LObj::GenerateInternalError(File, 23);
    }
    LObj::CPtr<IImage> result = NewGrayImage(w / 2, h / 2, GetResolution(info.Ptr()) / 2);
    const LObj::CPtr<IGrayImageReader> reader = GetGrayReader(image);
    const LObj::CPtr<IGrayImageWriter> writer = GetGrayWriter(result.Ptr());
    // Both source lines are held together while their output row is formed, and are released only
    // after ReduceRow has read them.
    for (int y = 0; y < h / 2; ++y) {
        const uint8_t* top = reinterpret_cast<const uint8_t*>(reader->GetLine(2 * y));
        const uint8_t* bottom = reinterpret_cast<const uint8_t*>(reader->GetLine(2 * y + 1));
        ReduceRow<K>(reinterpret_cast<uint8_t*>(writer->GetLineBuffer(y)), top, bottom, w / 2);
        reader->ReleaseLine(2 * y);
        reader->ReleaseLine(2 * y + 1);
        writer->ReleaseLine(y);
    }
    return result;
}

// (a + 3b + 2) >> 2 in 16-bit lanes, for the low or high eight bytes.
inline __m128i BlendLanes(__m128i a, __m128i b)
{
    // The largest sum is 255 + 765 + 2 = 1022, which fits a 16-bit lane, and after the shift it is
    // at most 255, so the callers' packing changes no value. The second argument carries the
    // weight of 3, so the operands must not be swapped.
    const __m128i two = _mm_set1_epi16(2);
    return _mm_srli_epi16(_mm_add_epi16(_mm_add_epi16(a, two), _mm_add_epi16(b, _mm_add_epi16(b, b))), 2);
}

// out[x] = (a[x] + 3 b[x] + 2) >> 2: one interpolated row between source rows.
void BlendRows(uint8_t* out, const uint8_t* a, const uint8_t* b, int n)
{
    const __m128i zero = _mm_setzero_si128();
    int x = 0;
    for (; x + 16 <= n; x += 16) {
        const __m128i va = _mm_loadu_si128(reinterpret_cast<const __m128i*>(a + x));
        const __m128i vb = _mm_loadu_si128(reinterpret_cast<const __m128i*>(b + x));
        // Widening the low and high halves separately and packing them in the same order puts
        // every pixel back in its own column.
        const __m128i lo = BlendLanes(_mm_unpacklo_epi8(va, zero), _mm_unpacklo_epi8(vb, zero));
        const __m128i hi = BlendLanes(_mm_unpackhi_epi8(va, zero), _mm_unpackhi_epi8(vb, zero));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + x), _mm_packus_epi16(lo, hi));
    }
    for (; x < n; ++x) {
        out[x] = static_cast<uint8_t>((a[x] + 3 * b[x] + 2) >> 2);
    }
}

int DoubleResolution(int resolution)
{
    // Saturates instead of overflowing: 1073741823 doubles to 2147483646, while 1073741824 gives
    // INT_MAX. The limits are tested before multiplying because signed overflow is undefined.
    return resolution > INT_MAX / 2 ? INT_MAX : resolution < INT_MIN / 2 ? INT_MIN : resolution * 2;
}

// The top-left outWidth x outHeight of ExpandTwice(image): the crop of the level image made on the way.
LObj::CPtr<IImage> ExpandTwiceTo(const IImage* image, int outWidth, int outHeight)
{
    const LObj::CPtr<IImageInfo> info = CheckedPointer(image)->GetImageInfo();
    const int w = info->GetWidth();
    const int h = info->GetHeight();
    // The requested size must not exceed 2w x 2h: beyond it rows[k] would be indexed past its end
    // and the crop would copy past the line buffer. ExpandTwice asks for exactly that size, and
    // BuildLevelImage checks it before calling.
    LObj::CPtr<IImage> result = NewGrayImage(outWidth, outHeight, DoubleResolution(GetResolution(info.Ptr())));
    const LObj::CPtr<IGrayImageReader> reader = GetGrayReader(image);
    const LObj::CPtr<IGrayImageWriter> writer = GetGrayWriter(result.Ptr());
    // All source lines are held until the output is finished, since each one serves two output
    // rows of its own and is also the neighbour of others; the pointers kept here are used up to
    // the last output row.
    std::vector<const uint8_t*> rows(h);
    for (int y = 0; y < h; ++y) {
        rows[y] = reinterpret_cast<const uint8_t*>(reader->GetLine(y));
    }
    std::vector<uint8_t> column(w);
    // Left empty when the output has the full doubled width, so that rows are interpolated
    // straight into the target. Otherwise InterpolateLineTwice, which writes all 2w pixels, needs
    // this buffer so as not to overrun a narrower target row.
    std::vector<uint8_t> line(outWidth == 2 * w ? 0 : 2 * w);
    for (int y = 0; y < outHeight; ++y) {
        // Output row y of the column pass: row k kept at the ends, else blended 3 : 1 with its neighbour.
        const int k = y >> 1;
        // Even output rows lean towards the row above, odd ones towards the row below. With h = 2,
        // rows 0 and 3 copy source rows 0 and 1 because their neighbours are -1 and 2; row 1 is 3
        // parts row 0 to 1 part row 1, and row 2 the reverse.
        const int neighbour = y % 2 == 0 ? k - 1 : k + 1;
        const uint8_t* source = rows[k];
        if (neighbour >= 0 && neighbour < h) {
            BlendRows(column.data(), rows[neighbour], rows[k], w);
            source = column.data();
        }
        uint8_t* target = reinterpret_cast<uint8_t*>(writer->GetLineBuffer(y));
        if (line.empty()) {
            InterpolateLineTwice(target, source, 2 * w);
        } else {
            InterpolateLineTwice(line.data(), source, 2 * w);
            std::copy(line.begin(), line.begin() + outWidth, target);
        }
        writer->ReleaseLine(y);
    }
    for (int y = 0; y < h; ++y) {
        reader->ReleaseLine(y);
    }
    return result;
}

} // namespace

LObj::CPtr<IImage> ReduceMin(const IImage* image)
{
    return Reduce<R_Min>(image);
}

LObj::CPtr<IImage> ReduceMax(const IImage* image)
{
    return Reduce<R_Max>(image);
}

LObj::CPtr<IImage> ReduceMean(const IImage* image)
{
    return Reduce<R_Mean>(image);
}

void InterpolateLineTwice(uint8_t* out, const uint8_t* in, int n)
{
    // For an odd n the last output byte is left unwritten.
    const int m = n / 2;
    if (m < 2) {
        // A line of one pixel has no neighbour to blend with.
        if (m == 1) {
            out[0] = out[1] = in[0];
        }
        return;
    }
    // The first pair is made outside the loops because in[k - 1] would lie before the line. Inputs
    // 10, 20 give 10, (30 + 20 + 2) >> 2 = 13, (10 + 60 + 2) >> 2 = 18 and 20.
    out[0] = in[0];
    out[1] = static_cast<uint8_t>((3 * in[0] + in[1] + 2) >> 2);
    const __m128i zero = _mm_setzero_si128();
    int k = 1;
    // The load at in + k + 1 reaches in[k + 16], so this bound keeps it within the m inputs. It
    // also leaves the last pair to the code after the loops: with m = 18 one step covers k = 1 to
    // 16 and the scalar loop has nothing to do.
    for (; k + 16 <= m - 1; k += 16) {
        const __m128i before = _mm_loadu_si128(reinterpret_cast<const __m128i*>(in + k - 1));
        const __m128i here = _mm_loadu_si128(reinterpret_cast<const __m128i*>(in + k));
        const __m128i after = _mm_loadu_si128(reinterpret_cast<const __m128i*>(in + k + 1));
        const __m128i hereLo = _mm_unpacklo_epi8(here, zero);
        const __m128i hereHi = _mm_unpackhi_epi8(here, zero);
        const __m128i even = _mm_packus_epi16(BlendLanes(_mm_unpacklo_epi8(before, zero), hereLo),
            BlendLanes(_mm_unpackhi_epi8(before, zero), hereHi));
        const __m128i odd = _mm_packus_epi16(BlendLanes(_mm_unpacklo_epi8(after, zero), hereLo),
            BlendLanes(_mm_unpackhi_epi8(after, zero), hereHi));
        // The even and odd outputs were formed in separate vectors; interleaving them gives the 32
        // consecutive output bytes of these sixteen inputs.
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + 2 * k), _mm_unpacklo_epi8(even, odd));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + 2 * k + 16), _mm_unpackhi_epi8(even, odd));
    }
    for (; k <= m - 2; ++k) {
        out[2 * k] = static_cast<uint8_t>((in[k - 1] + 3 * in[k] + 2) >> 2);
        out[2 * k + 1] = static_cast<uint8_t>((3 * in[k] + in[k + 1] + 2) >> 2);
    }
    out[2 * m - 2] = static_cast<uint8_t>((in[m - 2] + 3 * in[m - 1] + 2) >> 2);
    out[2 * m - 1] = in[m - 1];
}

LObj::CPtr<IImage> ExpandTwice(const IImage* image)
{
    const LObj::CPtr<IImageInfo> info = CheckedPointer(image)->GetImageInfo();
    return ExpandTwiceTo(image, 2 * info->GetWidth(), 2 * info->GetHeight());
}

int CountPyramidLevels(const IImageInfo* info)
{
    const int m = std::min(CheckedPointer(info)->GetWidth(), info->GetHeight());
    int levels = 0;
    // The cap of 31 keeps the shift within int. A smaller side of 100 gives 7, since 64 is below
    // it and 128 is not.
    while (levels < 31 && (1 << levels) < m) {
        ++levels;
    }
    return levels;
}

void CombinePyramidLevel(const CMinMaxPyramid& pyramid, IImage* target, const IImage* minLevel,
    const IImage* maxLevel, const IImage* meanLevel, int level, int meanWeight)
{
    const LObj::CPtr<IImageInfo> info = CheckedPointer(target)->GetImageInfo();
    const int w = info->GetWidth();
    const int h = info->GetHeight();
    for (const IImage* source : { minLevel, maxLevel, meanLevel }) {
        const LObj::CPtr<IImageInfo> sourceInfo = CheckedPointer(source)->GetImageInfo();
        if (sourceInfo->GetWidth() != w || sourceInfo->GetHeight() != h) {
            LObj::GenerateInternalError(File, 140); // rows of another length would be read past their end
        }
    }
    // The coarsest level is recognised by its index in the pyramid, not by its size, so level must
    // be the index the three images were taken from.
    const bool coarsest = level == pyramid.GetLevelCount() - 1;
    // The comparison below is strict, so a range equal to the threshold leaves the pixel alone. A
    // threshold of 255 or more leaves all pixels of the finer levels alone, and a negative one
    // blends them all.
    const int threshold = pyramid.GetRangeThreshold();
    // A weight outside 0 ... 256 would leave the byte range: the blend is formed in 64 bits and clamped.
    const int64_t weight = meanWeight;
    const LObj::CPtr<IGrayImageReader> mins = GetGrayReader(minLevel);
    const LObj::CPtr<IGrayImageReader> maxs = GetGrayReader(maxLevel);
    const LObj::CPtr<IGrayImageReader> means = GetGrayReader(meanLevel);
    const LObj::CPtr<IGrayImageWriter> writer = GetGrayWriter(target);
    for (int y = 0; y < h; ++y) {
        const uint8_t* lo = reinterpret_cast<const uint8_t*>(mins->GetLine(y));
        const uint8_t* hi = reinterpret_cast<const uint8_t*>(maxs->GetLine(y));
        const uint8_t* mid = reinterpret_cast<const uint8_t*>(means->GetLine(y));
        uint8_t* out = reinterpret_cast<uint8_t*>(writer->GetLineBuffer(y));
        if (coarsest) {
            for (int x = 0; x < w; ++x) {
                // Written without a test, so whatever the target held before is gone after the
                // coarsest level.
                out[x] = static_cast<uint8_t>((hi[x] + lo[x]) >> 1);
            }
        } else {
            for (int x = 0; x < w; ++x) {
                const int d = hi[x] - lo[x];
                // Where the test fails, nothing is written and the pixel keeps the value expanded
                // from the coarser level; the target must therefore already hold that image.
                if (d > threshold) {
                    // lo + (d >> 1) equals the mid-range (hi + lo) >> 1 used at the coarsest
                    // level. Weight 256 gives the mean alone, 0 the mid-range alone. With lo 40,
                    // hi 100, mean 60 and weight 64 it is (60 * 64 + 70 * 192) >> 8 = 67, the
                    // fraction dropped.
                    const int64_t v = (mid[x] * weight + (lo[x] + (d >> 1)) * (256 - weight)) >> 8;
                    out[x] = static_cast<uint8_t>(std::min<int64_t>(255, std::max<int64_t>(0, v)));
                }
            }
        }
        mins->ReleaseLine(y);
        maxs->ReleaseLine(y);
        means->ReleaseLine(y);
        writer->ReleaseLine(y);
    }
}

CMinMaxPyramid::CMinMaxPyramid(const IImage* image, int levelCount, int threshold)
    : levels(levelCount), rangeThreshold(threshold)
{
    if (image == nullptr) {
        LObj::GenerateInternalError(File, 53);
    }
    if (image->GetColority() != C_Gray) {
        LObj::GenerateInternalError(File, 54);
    }
    const LObj::CPtr<IImageInfo> info = image->GetImageInfo();
    width = info->GetWidth();
    height = info->GetHeight();
    // The limit comes from the unpadded image: 100 x 60 allows up to 6 levels, as 64 is the first
    // power of two not below 60.
    if (levels < 0 || CountPyramidLevels(info.Ptr()) < levels) {
        LObj::GenerateInternalError(File, 58);
    }
    // The padding has to come before any halving, because Reduce rejects odd sides. For 100 x 60
    // and 6 levels, multiples of 64 make 128 x 64, and level 5 is then 2 x 1.
    const LObj::CPtr<IImage> padded = PadImageToPyramidSize(width, height, levels, image);
    minimum.push_back(ReduceMin(padded.Ptr()));
    maximum.push_back(ReduceMax(padded.Ptr()));
    mean.push_back(ReduceMean(padded.Ptr()));
    // Each level is made from the one before, so the order matters. Minima and maxima remain exact
    // over the whole block of padded pixels, while the means are rounded again at every level.
    for (int i = 1; i < levels; ++i) {
        minimum.push_back(ReduceMin(minimum[i - 1].Ptr()));
        maximum.push_back(ReduceMax(maximum[i - 1].Ptr()));
        mean.push_back(ReduceMean(mean[i - 1].Ptr()));
    }
}

CMinMaxPyramid::~CMinMaxPyramid()
{
    // Images are dropped from the back of each vector, so the coarsest goes first.
    for (std::vector<LObj::CPtr<IImage>>* pyramid : { &minimum, &maximum, &mean }) {
        while (!pyramid->empty()) {
            pyramid->pop_back();
        }
    }
}

const LObj::CPtr<IImage>& CMinMaxPyramid::Level(const std::vector<LObj::CPtr<IImage>>& pyramid, int level) const
{
    // Checked against the vector and not the level count, so that level 0 can still be fetched
    // from a pyramid of 0 levels. The returned reference is to the vector's own element and lasts
    // only as long as the pyramid.
    if (level < 0 || level >= static_cast<int>(pyramid.size())) {
        LObj::GenerateInternalError(File, 70);
    }
    return pyramid[level];
}

LObj::CPtr<IImage> CMinMaxPyramid::GetMinLevel(int level) const
{
    return Level(minimum, level);
}

LObj::CPtr<IImage> CMinMaxPyramid::GetMaxLevel(int level) const
{
    return Level(maximum, level);
}

LObj::CPtr<IImage> CMinMaxPyramid::GetMeanLevel(int level) const
{
    return Level(mean, level);
}

LObj::CPtr<IImage> CMinMaxPyramid::BuildLevelImage(int startLevel, int meanWeight) const
{
    // A negative startLevel passes and acts as 0, since the loop below stops at level 0 anyway.
    // With no levels, a negative value gets past this test and is stopped by the next one.
    if (startLevel >= levels) {
        LObj::GenerateInternalError(File, 96);
    }
    if (levels < 1) {
        LObj::GenerateInternalError(File, 97); // no coarsest level to start from
    }
    const LObj::CPtr<IImageServices> services = CreateObject<IImageServices>(L"Image.ImageServices");
    // The fill value does not reach the result: startLevel is below the level count, so the first
    // pass of the loop combines the coarsest level and overwrites every pixel.
    LObj::CPtr<IImage> x = services->CreateWritableCopy(
        services->CreateFilledGrayImage(minimum[levels - 1]->GetImageInfo().Ptr(), 255).Ptr(), 4);
    // Each expansion brings x to the size of the next finer level, which CombinePyramidLevel
    // requires. Levels below startLevel are only expanded through. Level 0 is not expanded here,
    // because the last doubling is made together with the crop.
    for (int i = levels - 1; i >= 0; --i) {
        if (i >= startLevel) {
            CombinePyramidLevel(*this, x.Ptr(), minimum[i].Ptr(), maximum[i].Ptr(), mean[i].Ptr(), i, meanWeight);
        }
        if (i > 0) {
            x = ExpandTwice(x.Ptr());
        }
    }
    // The last expansion gives the padded size; only its top-left part of the source's size is made.
    const LObj::CPtr<IImageInfo> info = x->GetImageInfo();
    // Only a result too small for the source is an error; a larger one is expected from the
    // padding and is cropped. In the 100 x 60 case x is 64 x 32 here, enough for the crop out of
    // 128 x 64.
    if (2 * info->GetWidth() < width) {
        LObj::GenerateInternalError(File, 108);
    }
    if (2 * info->GetHeight() < height) {
        LObj::GenerateInternalError(File, 109);
    }
    return ExpandTwiceTo(x.Ptr(), width, height);
}

} // namespace Image
