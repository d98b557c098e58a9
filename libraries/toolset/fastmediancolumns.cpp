// The column-histogram road of the fast median: columns moved down a row, the window's coarse histogram slid
// along the row, the median's block of fine bins caught up lazily.
#include "fastmediancolumns.h"
#include <emmintrin.h>
#include <algorithm>
#include <cstring>

namespace Image {

namespace {
// Keeps one histogram of the 2r + 1 window rows per image column and gets a pixel's window counts
// by adding and dropping whole columns. FilterRow first brings the columns to its row, then Filter
// walks the row from left to right. The coarse window counts follow at each pixel, while a block
// of 16 fine counts is refreshed only when the median falls into it, with fineAt telling how old
// it is. Rows must come in order from 0, as only row 0 counts afresh.
const int Stride = 256 + 16; // fine counts, then coarse ones
const int Coarse = 256;

// target += added - removed over a block of 16 counts.
inline void Step(uint16_t* target, const uint16_t* added, const uint16_t* removed)
{
    // Two steps of eight 16-bit lanes. The lanes wrap modulo 65536, so an overflow between the
    // addition and the subtraction does no harm as long as the final count fits.
    for (int half = 0; half < 16; half += 8) {
        __m128i* t = reinterpret_cast<__m128i*>(target + half);
        const __m128i in = _mm_loadu_si128(reinterpret_cast<const __m128i*>(added + half));
        const __m128i out = _mm_loadu_si128(reinterpret_cast<const __m128i*>(removed + half));
        _mm_storeu_si128(t, _mm_sub_epi16(_mm_add_epi16(_mm_loadu_si128(t), in), out));
    }
}

inline void Step(uint32_t* target, const uint16_t* added, const uint16_t* removed)
{
    for (int i = 0; i < 16; ++i) {
        target[i] += static_cast<uint32_t>(added[i]) - removed[i];
    }
}

} // namespace

// The rank is ((2r + 1)² - 1) / 2 written so that it stays in 32 bits: for r = 3 it is 2 * 3 * 4 =
// 24, the zero-based middle of 49 values.
CMedianColumnRoad::CMedianColumnRoad(int width, int radius)
    : width(width), r(radius), rank(2 * static_cast<uint32_t>(radius) * (static_cast<uint32_t>(radius) + 1)),
      columns(static_cast<size_t>(width) * Stride, 0)
{
}

void CMedianColumnRoad::StartColumns(const uint8_t* const* around)
{
    std::fill(columns.begin(), columns.end(), 0);
    for (int k = 0; k <= 2 * r; ++k) {
        uint16_t* column = columns.data();
        for (int x = 0; x < width; ++x, column += Stride) {
            const uint8_t v = around[k][x];
            ++column[v];
            ++column[Coarse + (v >> 4)];
        }
    }
}

void CMedianColumnRoad::MoveColumns(const uint8_t* leaving, const uint8_t* entering)
{
    if (leaving == entering) {
        return; // a border row repeated
    }
    uint16_t* column = columns.data();
    for (int x = 0; x < width; ++x, column += Stride) {
        const uint8_t out = leaving[x];
        const uint8_t in = entering[x];
        // Fine and coarse counts must change together: a leaving 37 lowers entries 37 and 256 + 2.
        --column[out];
        --column[Coarse + (out >> 4)];
        ++column[in];
        ++column[Coarse + (in >> 4)];
    }
}

template <class T> void CMedianColumnRoad::SumWindow(T* target, int x, int offset) const
{
    uint32_t sum[16] = {};
    const int first = std::max(0, x - r);
    const int last = std::min(width - 1, x + r);
    for (int c = first; c <= last; ++c) {
        const uint16_t* block = columns.data() + static_cast<size_t>(c) * Stride + offset;
        for (int i = 0; i < 16; ++i) {
            sum[i] += block[i];
        }
    }
    // Columns beyond the image repeat the border ones.
    const uint32_t before = static_cast<uint32_t>(std::max(0, r - x));
    // The weights add up to 2r + 1. With r = 3, x = 0 and width 10, columns 0 to 3 are summed once
    // and column 0 three times more, seven in all.
    const uint32_t after = static_cast<uint32_t>(std::max(0, x + r - (width - 1)));
    const uint16_t* left = columns.data() + offset;
    const uint16_t* right = columns.data() + static_cast<size_t>(width - 1) * Stride + offset;
    for (int i = 0; i < 16; ++i) {
        target[i] = static_cast<T>(sum[i] + before * left[i] + after * right[i]);
    }
}

template <class T> void CMedianColumnRoad::Slide(T* target, int from, int to, int offset) const
{
    for (int t = from + 1; t <= to; ++t) {
        const int in = std::min(width - 1, t + r);
        const int out = std::max(0, t - r - 1);
        if (in != out) {
            Step(target, columns.data() + static_cast<size_t>(in) * Stride + offset,
                columns.data() + static_cast<size_t>(out) * Stride + offset);
        }
    }
}

void CMedianColumnRoad::FilterRow(const uint8_t* const* around, int y, uint8_t* out)
{
    if (y == 0) {
        StartColumns(around);
    } else {
        MoveColumns(around[-1], around[2 * r]);
    }
    // At r = 127 a window holds 255 * 255 = 65025 values, which fits 16 bits; at r = 128 it holds
    // 66049, which does not.
    if (r <= 127) {
        Filter(narrow, out);
    } else {
        Filter(wide, out);
    }
}

template <class T> void CMedianColumnRoad::Filter(CWindow<T>& window, uint8_t* out)
{
    SumWindow(window.coarse, 0, Coarse);
    // The columns have moved down a row, so fine blocks left from the previous row no longer count
    // this window.
    std::fill(std::begin(fineAt), std::end(fineAt), -1);
    for (int x = 0; x < width; ++x) {
        // One column in, one out: the same two for the coarse counts and the median's fine block.
        const uint16_t* in = nullptr;
        const uint16_t* gone = nullptr;
        if (x > 0) {
            const int entering = std::min(width - 1, x + r);
            const int leaving = std::max(0, x - r - 1);
            if (entering != leaving) {
                in = columns.data() + static_cast<size_t>(entering) * Stride;
                gone = columns.data() + static_cast<size_t>(leaving) * Stride;
                Step(window.coarse, in + Coarse, gone + Coarse);
            }
        }
        uint32_t sum = 0;
        int bin = 0;
        // Ends within the 16 bins, as they hold 2 * rank + 1 values together.
        while ((sum += window.coarse[bin]) <= rank) {
            ++bin;
        }
        T* block = window.fine + 16 * bin;
        // At x = 0 an untouched bin's -1 equals x - 1, so x > 0 is needed to send it to the full
        // sum.
        if (fineAt[bin] == x - 1 && x > 0) {
            if (in != nullptr) {
                Step(block, in + 16 * bin, gone + 16 * bin);
            }
        } else if (fineAt[bin] < 0 || x - fineAt[bin] > 2 * r + 1) {
            // Beyond a gap of 2r + 1 the two windows share no column, so sliding would save
            // nothing.
            SumWindow(block, x, 16 * bin);
        } else {
            Slide(block, fineAt[bin], x, 16 * bin);
        }
        fineAt[bin] = x;
        // Forward from the bin's first value, where the paper (ink 0) is.
        uint32_t below = sum - window.coarse[bin];
        int value = 16 * bin;
        // With rank 24, coarse counts 20 and 15 choose bin 1 with 20 values below. If fine[16] is
        // 3 and fine[17] is 4, then 23 is not above 24 but 27 is, and the median is 17.
        while (below + window.fine[value] <= rank) {
            below += window.fine[value++];
        }
        out[x] = static_cast<uint8_t>(value);
    }
}

} // namespace Image
