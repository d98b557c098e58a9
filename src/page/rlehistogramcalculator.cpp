// The run-length histograms of a patch in one pass over its rows. Each row becomes one colour byte per column;
// its runs are found eight bytes at a time, and so are the columns whose colour changed since the row above,
// the only ones whose run ends: a column keeps the row its run began rather than a count, so unchanged columns
// cost nothing.
#include "rlehistogramcalculator.h"
#include <emmintrin.h>
#include <algorithm>
#include <cstring>
#include "toolset/objectmodel.h"

namespace Image {

namespace {

// Room past the last column for the eight-byte reads of a run that reaches the row's end.
const int padding = 16;

uint64_t Load8(const uint8_t* p)
{
    uint64_t word;
    std::memcpy(&word, p, sizeof(word));
    return word;
}

// One colour byte per pixel, 1 where the ink exceeds the threshold, sixteen pixels at a time.
void Classify(const CGrayColor* pixels, int width, int threshold, uint8_t* colours)
{
    if (threshold < 0 || threshold > 254) {
        std::memset(colours, threshold < 0 ? 1 : 0, static_cast<size_t>(width));
        return;
    }
    const uint8_t* ink = &pixels[0].Value;
    // ink > t exactly where max(ink, t + 1) == ink.
    const __m128i above = _mm_set1_epi8(static_cast<char>(threshold + 1));
    const __m128i one = _mm_set1_epi8(1);
    int x = 0;
    for (; x + 16 <= width; x += 16) {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(ink + x));
        const __m128i black = _mm_and_si128(_mm_cmpeq_epi8(_mm_max_epu8(v, above), v), one);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(colours + x), black);
    }
    for (; x < width; ++x) {
        colours[x] = ink[x] > threshold ? 1 : 0;
    }
}

} // namespace

CRLEHistogramCalculator::CRLEHistogramCalculator(int threshold, int binCount, int patchSize)
    : Threshold(threshold), BinCount(binCount), PatchSize(patchSize), LastBin(binCount - 1)
{
}

void CRLEHistogramCalculator::Calculate(const IImage* patch, CRunHistogram (&histograms)[4])
{
    if (patch == nullptr) {
        LObj::GenerateInternalError("rlehistogramcalculator", 57);
        return;
    }
    if (patch->GetColority() != C_Gray) {
        LObj::GenerateInternalError("rlehistogramcalculator", 61);
        return;
    }
    const LObj::CPtr<IImageInfo> info = patch->GetImageInfo();
    if (info->GetWidth() != PatchSize || info->GetHeight() != PatchSize) {
        LObj::GenerateInternalError("rlehistogramcalculator", 66);
        return;
    }
    for (CRunHistogram& histogram : histograms) {
        histogram.SetSize(BinCount);
        std::fill(histogram.begin(), histogram.end(), 0);
    }
    const int size = PatchSize;
    ColumnColours.SetSize(size + padding);
    RowColours.SetSize(size + padding);
    ColumnRunStarts.SetSize(size);
    uint8_t* const columns = ColumnColours.GetPtr();
    uint8_t* const row = RowColours.GetPtr();
    int* const starts = ColumnRunStarts.GetPtr();
    std::fill(columns + size, columns + size + padding, 0);
    std::fill(row + size, row + size + padding, 0);
    std::fill(starts, starts + size, 0);
    int* const rowRuns[2] = { histograms[RH_WhiteRows].GetPtr(), histograms[RH_BlackRows].GetPtr() };
    int* const columnRuns[2] = { histograms[RH_WhiteColumns].GetPtr(), histograms[RH_BlackColumns].GetPtr() };
    const int last = LastBin;
    const int threshold = Threshold;
    const auto record = [last](int* histogram, int length) { ++histogram[std::min(length - 1, last)]; };

    const LObj::CPtr<IGrayImageReader> reader = GetGrayReader(patch);
    for (int y = 0; y < size; ++y) {
        const CGrayColor* pixels = reader->GetLine(y);
        Classify(pixels, size, threshold, row);
        reader->ReleaseLine(y);
        // The row's runs: from each run's first byte to the first byte of the other colour, or the row's end.
        for (int x = 0; x < size;) {
            const uint8_t colour = row[x];
            const uint64_t same = colour * 0x0101010101010101ull;
            int end = x + 1;
            for (;;) {
                const uint64_t differ = Load8(row + end) ^ same;
                if (differ != 0) {
                    end += __builtin_ctzll(differ) >> 3;
                    break;
                }
                end += 8;
                if (end >= size) {
                    break;
                }
            }
            end = std::min(end, size);
            record(rowRuns[colour], end - x);
            x = end;
        }
        if (y == 0) {
            std::memcpy(columns, row, static_cast<size_t>(size));
            continue;
        }
        // The columns that changed colour: their runs end above this row.
        for (int x = 0; x < size; x += 8) {
            uint64_t changed = Load8(row + x) ^ Load8(columns + x);
            while (changed != 0) {
                const int column = x + (__builtin_ctzll(changed) >> 3);
                record(columnRuns[columns[column]], y - starts[column]);
                starts[column] = y;
                columns[column] = row[column];
                changed &= changed - 1;
            }
        }
    }
    for (int x = 0; x < size; ++x) {
        record(columnRuns[columns[x]], size - starts[x]);
    }
}

} // namespace Image
