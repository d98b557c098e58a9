// The isolated local maxima of a gray image, row by row. The pixels that follow p in the order make a staircase
// half of p's window: the rows below p from column x + 1 - dy (the window's left edge from dy = r + 1 on), p's
// own row right of it, and the rows above from column x + |dy|. Each such half-row is a run of the row ending at
// the window's right edge: the maximum of two overlapping runs of a power-of-two length, kept for every row
// with the run of the window's width. p is kept where it is at least the greatest value of its window and
// above every later pixel: then it is the greatest of its window, so of its block, and no other pixel of its
// block is kept.
#include "nonmaximumsuppression.h"
#include <algorithm>
#include <cstring>
#include <emmintrin.h>
#include "avx2rows.h"
#include "nonmaximumlanes.h"
#include "simdroad.h"

namespace Image {

namespace {

struct CLanes {
    static constexpr int Lanes = 16;
    static __m128i Load(const uint8_t* p) { return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p)); }
    static void Store(uint8_t* p, __m128i v) { _mm_storeu_si128(reinterpret_cast<__m128i*>(p), v); }
    static __m128i Zero() { return _mm_setzero_si128(); }
    static __m128i Max(__m128i a, __m128i b) { return _mm_max_epu8(a, b); }
    // b - a saturates to 0.
    static __m128i AtLeast(__m128i a, __m128i b) { return _mm_cmpeq_epi8(_mm_subs_epu8(b, a), _mm_setzero_si128()); }
    static __m128i Above(__m128i a, __m128i b) { return _mm_xor_si128(AtLeast(b, a), _mm_set1_epi8(-1)); }
    static __m128i AndMask(__m128i a, __m128i b) { return _mm_and_si128(a, b); }
    static uint32_t Mask(__m128i a) { return static_cast<uint32_t>(_mm_movemask_epi8(a)); }
};

// The maximum of a run of length n >= 1 from padded column start (+ x) of a row's levels: one or two reads.
void AddRun(std::vector<const uint8_t*>& reads, const uint8_t* const* rowLevels, int start, int n)
{
    if (n <= 0) {
        return;
    }
    int k = 0;
    while ((2 << k) <= n) {
        ++k;
    }
    reads.push_back(rowLevels[k] + start);
    if (n != 1 << k) {
        reads.push_back(rowLevels[k] + start + n - (1 << k));
    }
}

} // namespace

// Level 0 is the row with radiusX zeros either side (nothing outside the image is greater than a kept pixel); the
// level past the powers of two is the window's width.
void CNonMaximumSuppression::TakeRow(int i, const uint8_t* row)
{
    uint8_t* padded = Level(i, 0);
    std::memset(padded, 0, static_cast<size_t>(radiusX));
    std::memcpy(padded + radiusX, row, static_cast<size_t>(width));
    std::memset(padded + radiusX + width, 0, stride - static_cast<size_t>(radiusX + width));
    uint8_t* rowLevels[32];
    for (int k = 0; k <= levels; ++k) {
        rowLevels[k] = Level(i, k);
    }
    const int span = 2 * radiusX + 1;
    const int last = span - (1 << (levels - 1));
    // Every road's lanes stay inside the row's arrays.
    const int n = static_cast<int>(stride) - 32;
    if (Simd::UseAvx2()) {
        BuildLevelsAvx2(rowLevels, levels, last, n);
    } else {
        NonMaximumLanes::BuildLevels<CLanes>(rowLevels, levels, last, n);
    }
}

void CNonMaximumSuppression::FindLocalMaxima(const IImage* image, LObj::CArray<CLocalMaximum>& maxima)
{
    if (image == nullptr || image->GetColority() != C_Gray) {
        LObj::GenerateInternalError("nonmaximumsuppression", 52);
        return;
    }
    if (maxima.Size() != 0) {
        LObj::GenerateInternalError("nonmaximumsuppression", 56);
        return;
    }
    // A negative radius would make blocks of no rows or columns.
    if (radiusX < 0 || radiusY < 0) {
        LObj::GenerateInternalError("nonmaximumsuppression", 60);
        return;
    }
    const LObj::CPtr<IImageInfo> info = image->GetImageInfo();
    width = info->GetWidth();
    height = info->GetHeight();
    const int by = radiusY + 1;
    // ceil((H - 1) / by): when H - 1 is a multiple of by the last row belongs to no band.
    const int bands = height <= 1 ? 0 : (height - 1 + by - 1) / by;
    if (bands == 0 || width <= 0) {
        return;
    }
    const int span = 2 * radiusX + 1;
    // Powers of two up to the window's width.
    levels = 1;
    while (levels < 31 && (int64_t(2) << (levels - 1)) <= span) {
        ++levels;
    }
    // Whole vectors of the widest road past the width, and the runs' reach beyond them.
    const int lanes = 32;
    const int end = (width + lanes - 1) / lanes * lanes;
    stride = static_cast<size_t>(end) + 2 * static_cast<size_t>(span) + lanes;
    // The band's rows and radiusY rows either side.
    ring = by + 2 * radiusY;
    tables.assign(static_cast<size_t>(ring) * (levels + 1) * stride, 0);
    // Per band row: its kept columns, its windows' rows and its later runs.
    struct CBandRow {
        std::vector<uint16_t> bits;
        std::vector<const uint8_t*> window;
        std::vector<const uint8_t*> later;
    };
    std::vector<CBandRow> bandRows(static_cast<size_t>(by));
    std::vector<const uint8_t*> rowLevels(static_cast<size_t>(levels));
    std::vector<CLocalMaximum> kept;
    const auto keptColumns = Simd::UseAvx2() ? KeptColumnsAvx2 : NonMaximumLanes::KeptColumns<CLanes>;
    // Columns a pass: the rows' levels of a tile stay in the first-level cache over the band's rows.
    const int tile = 256;

    const LObj::CPtr<IGrayImageReader> reader = GetGrayReader(image);
    int taken = 0;
    for (int k = 0; k < bands; ++k) {
        const int y0 = k * by;
        const int y1 = std::min(height, y0 + by);
        // Each row once, kept as its levels.
        for (; taken < std::min(height, y1 + radiusY); ++taken) {
            TakeRow(taken, reinterpret_cast<const uint8_t*>(reader->GetLine(taken)));
            reader->ReleaseLine(taken);
        }
        for (int y = y0; y < y1; ++y) {
            CBandRow& r = bandRows[static_cast<size_t>(y - y0)];
            // Every word is written, four to a read.
            r.bits.resize(static_cast<size_t>((end + 63) / 64 * 4));
            r.window.clear();
            r.later.clear();
            for (int dy = std::max(-radiusY, -y); dy <= std::min(radiusY, height - 1 - y); ++dy) {
                r.window.push_back(Level(y + dy, levels));
                for (int j = 0; j < levels; ++j) {
                    rowLevels[static_cast<size_t>(j)] = Level(y + dy, j);
                }
                // The later half-row, ending at padded column x + 2 radiusX.
                const int n = std::min(span, radiusX + dy + (dy < 0 ? 1 : 0));
                AddRun(r.later, rowLevels.data(), 2 * radiusX - n + 1, n);
            }
        }
        for (int x0 = 0; x0 < end; x0 += tile) {
            for (int y = y0; y < y1; ++y) {
                CBandRow& r = bandRows[static_cast<size_t>(y - y0)];
                keptColumns(r.bits.data(), Level(y, 0) + radiusX, r.window.data(), static_cast<int>(r.window.size()),
                    r.later.data(), static_cast<int>(r.later.size()), x0, std::min(end, x0 + tile));
            }
        }
        for (int y = y0; y < y1; ++y) {
            const uint8_t* row = Level(y, 0) + radiusX;
            const std::vector<uint16_t>& bits = bandRows[static_cast<size_t>(y - y0)].bits;
            for (int x0 = 0; x0 < width; x0 += 64) {
                uint64_t b;
                std::memcpy(&b, &bits[static_cast<size_t>(x0 / 16)], 8);
                for (; b != 0; b &= b - 1) {
                    const int x = x0 + __builtin_ctzll(b);
                    if (x < width) {
                        kept.push_back(CLocalMaximum{ x, y, row[x] });
                    }
                }
            }
        }
        // One kept pixel a block at most: by column is by block.
        std::sort(kept.begin(), kept.end(), [](const CLocalMaximum& a, const CLocalMaximum& b) { return a.x < b.x; });
        for (const CLocalMaximum& m : kept) {
            maxima.Add(m);
        }
        kept.clear();
    }
}

} // namespace Image
