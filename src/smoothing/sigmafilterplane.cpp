// The sigma filter's planes. The window histogram moves by one column histogram out and one in per pixel, and
// each column histogram by one row out and one in per row, so the cost does not grow with the radius beyond
// the bins summed for a pixel.
#include "sigmafilterplane.h"
#include <cmath>
#include <cstring>
#include <emmintrin.h>
#include <vector>
#include "toolset/boxsmoothfilter.h"

namespace Image {

namespace {

// Prepares, measures and filters the gray planes of the sigma filter. The split writes luma at
// full size and chroma by cells, the noise estimate reduces a plane to one number from which the
// caller forms a threshold, and FilterPlane averages the similar pixels around each position.
// FilterPlane takes its add and subtract routines as template arguments, so the vector and scalar
// entry points share its loops and differ just in how 64 counters are summed. Values enter the
// histograms as v >> 2, so four neighbouring levels count as one.
const int Bins = 64;

inline int Clamp(int v, int low, int high) { return v < low ? low : v > high ? high : v; }

// The row kernels of the split: one RGB pixel's luma and chroma.
inline int LumaOf(const CRGBColor& p) { return 255 - ((3735 * p.Blue + 19235 * p.Green + 9798 * p.Red + 16384) >> 15); }
// The weights sum to zero, so any gray gives 4210687 >> 15 = 128. The constant is 128.5 * 32768
// less one: pure blue reaches 8388607 >> 15 = 255, where one more would give 256 and wrap to 0 in
// a byte. The lowest sum is 32767, which gives 0, so no clamp is needed. The same holds for CrOf
// with red.
inline int CbOf(const CRGBColor& p) { return (16384 * p.Blue - 10855 * p.Green - 5529 * p.Red + 4210687) >> 15; }
inline int CrOf(const CRGBColor& p) { return (16384 * p.Red - 13720 * p.Green - 2664 * p.Blue + 4210687) >> 15; }

// Chroma of a cell: one pixel as it is, two rounded, four rounded.
template <int Count> inline uint8_t CellMean(int sum) { return static_cast<uint8_t>(Count == 1 ? sum : Count == 2 ? (sum + 1) >> 1 : (sum + 2) >> 2); }

// One RGB row into one luma row and one row of each chroma plane.
void SplitLumaChromaRow(const CRGBColor* row, int width, uint8_t* y, uint8_t* cb, uint8_t* cr)
{
    for (int x = 0; x < width; ++x) {
        // Luma is stored inverted: the weights sum to 32768, so white gives 0 and black 255.
        y[x] = static_cast<uint8_t>(LumaOf(row[x]));
    }
    // Column 0 is a cell of its own, which shifts the pairs to (1, 2), (3, 4) and so on.
    cb[0] = static_cast<uint8_t>(CbOf(row[0]));
    cr[0] = static_cast<uint8_t>(CrOf(row[0]));
    int k = 1;
    for (int x = 1; x + 1 < width; x += 2, ++k) {
        cb[k] = CellMean<2>(CbOf(row[x]) + CbOf(row[x + 1]));
        cr[k] = CellMean<2>(CrOf(row[x]) + CrOf(row[x + 1]));
    }
    // An even width leaves the last pixel without a partner: width 6 has cells 0, (1, 2), (3, 4)
    // and 5, which makes 6 / 2 + 1 = 4.
    if (width % 2 == 0 && width > 1) {
        cb[k] = static_cast<uint8_t>(CbOf(row[width - 1]));
        cr[k] = static_cast<uint8_t>(CrOf(row[width - 1]));
    }
}

// Two RGB rows into two luma rows and one row of each chroma plane.
void SplitLumaChromaRowPair(const CRGBColor* a, const CRGBColor* b, int width, uint8_t* ya, uint8_t* yb, uint8_t* cb,
    uint8_t* cr)
{
    for (int x = 0; x < width; ++x) {
        ya[x] = static_cast<uint8_t>(LumaOf(a[x]));
        yb[x] = static_cast<uint8_t>(LumaOf(b[x]));
    }
    // The cells at the single columns hold two pixels here, one from each row, hence the mean of
    // two.
    cb[0] = CellMean<2>(CbOf(a[0]) + CbOf(b[0]));
    cr[0] = CellMean<2>(CrOf(a[0]) + CrOf(b[0]));
    int k = 1;
    for (int x = 1; x + 1 < width; x += 2, ++k) {
        cb[k] = CellMean<4>(CbOf(a[x]) + CbOf(a[x + 1]) + CbOf(b[x]) + CbOf(b[x + 1]));
        cr[k] = CellMean<4>(CrOf(a[x]) + CrOf(a[x + 1]) + CrOf(b[x]) + CrOf(b[x + 1]));
    }
    if (width % 2 == 0 && width > 1) {
        cb[k] = CellMean<2>(CbOf(a[width - 1]) + CbOf(b[width - 1]));
        cr[k] = CellMean<2>(CrOf(a[width - 1]) + CrOf(b[width - 1]));
    }
}

} // namespace

void AddBinsScalar(uint16_t* window, const uint16_t* column)
{
    for (int i = 0; i < Bins; ++i) {
        // The cast wraps modulo 65536 as the 16-bit lanes do, so both variants give the same
        // counters.
        window[i] = static_cast<uint16_t>(window[i] + column[i]);
    }
}

void SubtractBinsScalar(uint16_t* window, const uint16_t* column)
{
    for (int i = 0; i < Bins; ++i) {
        window[i] = static_cast<uint16_t>(window[i] - column[i]);
    }
}

void AddBins(uint16_t* window, const uint16_t* column)
{
    // Eight counters a step, so Bins must stay a multiple of 8. The loads are unaligned because
    // neither the vector's storage nor the window array is declared with 16-byte alignment.
    for (int i = 0; i < Bins; i += 8) {
        __m128i* w = reinterpret_cast<__m128i*>(window + i);
        _mm_storeu_si128(w, _mm_add_epi16(_mm_loadu_si128(w), _mm_loadu_si128(reinterpret_cast<const __m128i*>(column + i))));
    }
}

void SubtractBins(uint16_t* window, const uint16_t* column)
{
    for (int i = 0; i < Bins; i += 8) {
        __m128i* w = reinterpret_cast<__m128i*>(window + i);
        _mm_storeu_si128(w, _mm_sub_epi16(_mm_loadu_si128(w), _mm_loadu_si128(reinterpret_cast<const __m128i*>(column + i))));
    }
}

double EstimateNoiseLevel(const IImage* plane)
{
    LObj::CArray<double> bands;
    bands.SetSize(16);
    CBoxSmoothFilter(CSize(31, 31)).EstimateBandDispersions(plane, bands);
    return NoiseLevelOfBands(bands.GetPtr());
}

double NoiseLevelOfBands(const double bands[16])
{
    // Zero means that no positive band has been found yet, which is unambiguous because bands at
    // zero are skipped.
    double smallest = 0;
    for (int b = 2; b <= 13; ++b) {
        if (bands[b] > 0 && (smallest == 0 || bands[b] < smallest)) {
            smallest = bands[b];
        }
    }
    if (smallest == 0 || smallest > 12.0) {
        return 1.0;
    }
    double sum = 0;
    int count = 0;
    // Bands far above the smallest are left out: for 2, 3, 5.5 and 7 the limit is 6, and the
    // result is 10.5 / 3 = 3.5.
    for (int b = 2; b <= 13; ++b) {
        if (bands[b] > 0 && bands[b] < 3 * smallest) {
            sum += bands[b];
            ++count;
        }
    }
    // The smallest band passes its own limit, so count is at least 1.
    return sum / count;
}

namespace {

template <void (*Add)(uint16_t*, const uint16_t*), void (*Subtract)(uint16_t*, const uint16_t*)>
void FilterPlane(LObj::CPtr<IImage>& result, const IImage* plane, int radius, int threshold)
{
    if (threshold < 1) {
        result = const_cast<IImage*>(plane);
        return;
    }
    const LObj::CPtr<IImageServices> services = CreateObject<IImageServices>(L"Image.ImageServices");
    // Rows are read from plane and written to the copy, so filtered values do not feed back into
    // the histograms.
    result = services->CreateWritableCopy(plane, 4);
    const LObj::CPtr<IImageInfo> info = plane->GetImageInfo();
    const int w = info->GetWidth(), h = info->GetHeight(), r = radius;
    const LObj::CPtr<IGrayImageReader> reader = GetGrayReader(plane);
    const LObj::CPtr<IGrayImageWriter> writer = GetGrayWriter(result.Ptr());
    // The column histograms, 64 counters a column, and the bin of each source value.
    std::vector<uint16_t> columns(static_cast<size_t>(w) * Bins, 0);
    const auto column = [&](int x) { return columns.data() + static_cast<size_t>(x) * Bins; };
    const auto addRow = [&](int y, int sign) {
        const uint8_t* row = reinterpret_cast<const uint8_t*>(reader->GetLine(y));
        for (int x = 0; x < w; ++x) {
            column(x)[row[x] >> 2] = static_cast<uint16_t>(column(x)[row[x] >> 2] + sign);
        }
        reader->ReleaseLine(y);
    };
    // Before the first row: r + 1 counts of row 0 and one of each of rows 0 .. r - 1 (clamped).
    for (int k = 0; k < r + 1; ++k) {
        addRow(0, 1);
    }
    // With r = 2 the counts are now rows 0, 0, 0, 0, 1. The loop's first step takes out one row 0
    // and adds row 2, leaving 0, 0, 0, 1, 2: the window of row 0 with its border repeated.
    for (int k = 0; k < r; ++k) {
        addRow(Clamp(k, 0, h - 1), 1);
    }
    uint16_t window[Bins];
    for (int y = 0; y < h; ++y) {
        addRow(std::max(y - r - 1, 0), -1);
        addRow(std::min(y + r, h - 1), 1);
        std::memset(window, 0, sizeof(window));
        // The window starts one step to the left of pixel 0, with the same repeated border as the
        // rows above.
        for (int k = 0; k < r + 1; ++k) {
            Add(window, column(0));
        }
        for (int k = 0; k < r; ++k) {
            Add(window, column(Clamp(k, 0, w - 1)));
        }
        const uint8_t* source = reinterpret_cast<const uint8_t*>(reader->GetLine(y));
        uint8_t* out = reinterpret_cast<uint8_t*>(writer->GetLineBuffer(y));
        for (int x = 0; x < w; ++x) {
            Subtract(window, column(std::max(x - r - 1, 0)));
            Add(window, column(std::min(x + r, w - 1)));
            const int v = source[x];
            // Clamping comes before the shift to keep the bins in 0..63. The range widens to whole
            // bins: v = 100 with threshold 10 gives bins 22..27, which hold values 88..111.
            const int lo = std::max(v - threshold, 0) >> 2, hi = std::min(v + threshold, 255) >> 2;
            // For three pixels in bin 25 and one in bin 26, n = 4 and s = 101, so the output is (2
            // + 404) / 4 = 101. A bin counts as its lowest level, so the output is at most 4 * 63
            // = 252.
            int n = 0, s = 0;
            for (int b = lo; b <= hi; ++b) {
                n += window[b];
                s += b * window[b];
            }
            // Four times the mean bin, rounded; the pixel's own bin makes n at least 1.
            out[x] = static_cast<uint8_t>((n / 2 + 4 * s) / n);
        }
        reader->ReleaseLine(y);
        writer->ReleaseLine(y);
    }
}

} // namespace

void ApplySigmaFilterToPlane(LObj::CPtr<IImage>& result, const IImage* plane, int radius, int threshold)
{
    FilterPlane<AddBins, SubtractBins>(result, plane, radius, threshold);
}

void ApplySigmaFilterToPlaneScalar(LObj::CPtr<IImage>& result, const IImage* plane, int radius, int threshold)
{
    FilterPlane<AddBinsScalar, SubtractBinsScalar>(result, plane, radius, threshold);
}

void SplitToLumaAndChroma(const IImage* rgb, IImage* y, IImage* cb, IImage* cr)
{
    const LObj::CPtr<IImageInfo> info = rgb->GetImageInfo();
    const int w = info->GetWidth(), h = info->GetHeight();
    const LObj::CPtr<IImageInfo> yInfo = y->GetImageInfo(), cbInfo = cb->GetImageInfo(), crInfo = cr->GetImageInfo();
    if (yInfo->GetWidth() != w || yInfo->GetHeight() != h) {
        LObj::GenerateInternalError("sigmafilter", 205);
        return;
    }
    // The row kernels write w / 2 + 1 chroma samples without a bounds check, so the sizes must
    // match exactly.
    for (const LObj::CPtr<IImageInfo>& chroma : {cbInfo, crInfo}) {
        if (chroma->GetWidth() != w / 2 + 1 || chroma->GetHeight() != h / 2 + 1) {
            LObj::GenerateInternalError("sigmafilter", 209);
            return;
        }
    }
    const LObj::CPtr<IRGBImageReader> reader = GetRGBReader(rgb);
    const LObj::CPtr<IGrayImageWriter> yw = GetGrayWriter(y), cbw = GetGrayWriter(cb), crw = GetGrayWriter(cr);
    const auto commit = [&](int yRow, int chromaRow) {
        yw->ReleaseLine(yRow);
        cbw->ReleaseLine(chromaRow);
        crw->ReleaseLine(chromaRow);
    };
    // Row 0 alone, then the pairs (1, 2), (3, 4), ..., then row h - 1 alone when h is even.
    SplitLumaChromaRow(reader->GetLine(0), w, reinterpret_cast<uint8_t*>(yw->GetLineBuffer(0)), reinterpret_cast<uint8_t*>(cbw->GetLineBuffer(0)),
        reinterpret_cast<uint8_t*>(crw->GetLineBuffer(0)));
    reader->ReleaseLine(0);
    commit(0, 0);
    int k = 1;
    // For h = 6, row 0, pairs (1, 2) and (3, 4) and row 5 fill chroma rows 0 to 3; k leaves the
    // loop as the index for that last row.
    for (int a = 1; a + 1 < h; a += 2, ++k) {
        SplitLumaChromaRowPair(reader->GetLine(a), reader->GetLine(a + 1), w, reinterpret_cast<uint8_t*>(yw->GetLineBuffer(a)),
            reinterpret_cast<uint8_t*>(yw->GetLineBuffer(a + 1)), reinterpret_cast<uint8_t*>(cbw->GetLineBuffer(k)), reinterpret_cast<uint8_t*>(crw->GetLineBuffer(k)));
        reader->ReleaseLine(a);
        reader->ReleaseLine(a + 1);
        // Two luma rows share one chroma row, and commit releases just the second of them.
        yw->ReleaseLine(a);
        commit(a + 1, k);
    }
    if (h % 2 == 0 && h > 1) {
        SplitLumaChromaRow(reader->GetLine(h - 1), w, reinterpret_cast<uint8_t*>(yw->GetLineBuffer(h - 1)), reinterpret_cast<uint8_t*>(cbw->GetLineBuffer(k)),
            reinterpret_cast<uint8_t*>(crw->GetLineBuffer(k)));
        reader->ReleaseLine(h - 1);
        commit(h - 1, k);
    }
}

} // namespace Image
