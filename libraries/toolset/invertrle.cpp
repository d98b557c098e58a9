// The bitonal inversion fetcher.
#include "toolset/invertrle.h"
#include <algorithm>
#include <emmintrin.h>

namespace Image {

int16_t* MergeRLEBoundaries(const int16_t* a, const int16_t* b, int16_t* out)
{
    // a's boundaries below b's next one go out eight a step while all eight are below it (a's padding makes the
    // step past its terminator readable, and the terminator's 32767 stops it), then one at a time; b's, a
    // region's few, one at a time below a's next. Equal boundaries cancel, both terminators end.
    for (;;) {
        const int16_t next = *b;
        const __m128i limit = _mm_set1_epi16(next);
        for (;;) {
            const __m128i values = _mm_loadu_si128(reinterpret_cast<const __m128i*>(a));
            if (_mm_movemask_epi8(_mm_cmplt_epi16(values, limit)) != 0xFFFF) {
                break;
            }
            _mm_storeu_si128(reinterpret_cast<__m128i*>(out), values);
            a += 8;
            out += 8;
        }
        while (*a < next) {
            *out++ = *a++;
        }
        if (*a == next) {
            if (next == RLE_END) {
                break;
            }
            ++a;
            ++b;
            continue;
        }
        const int16_t stop = *a;
        while (*b < stop) {
            *out++ = *b++;
        }
        if (*b == stop) {
            if (stop == RLE_END) {
                break;
            }
            ++a;
            ++b;
        }
    }
    out[0] = RLE_END;
    out[1] = -1;
    return out + 2;
}

CInvertRLE::CInvertRLE(const IImage* source, const IRegion* region) : CSimpleTransformationBase(source)
{
    this->region = CheckedPointer(region)->Clone();
    rowsPerStrip = RLEStripRows(width);
    if (!LObj::CRect(0, 0, width, height).IncludesRect(this->region->GetBoundingRect())) {
        LObj::GenerateInternalError("invertrle", 29);
    }
}

namespace {

// Whether a region's line keeps the line format within [0, width]: runs in order, apart, inside.
bool IsLineWithin(const int16_t* line, int width)
{
    int previous = -1;
    for (; line[0] != RLE_END; line += 2) {
        if (line[0] <= previous || line[1] <= line[0] || line[1] > width) {
            return false;
        }
        previous = line[1];
    }
    return line[1] == -1;
}

} // namespace

void CInvertRLE::Fetch(int row, IRLEImageWriter* writer)
{
    FetchStripInPlace(row, writer, "invertrle", 35, [this](const int16_t* line, int16_t* place, int y) {
        const int16_t* runs = region->GetLine(y);
        if (IsLineWithin(runs, width)) { // the symmetric difference of two such lines fits the widest line
            return MergeRLEBoundaries(line, runs, place);
        }
        // A region breaking the line format: merged aside, where both lines' values fit, and handed over when it
        // fits the place, for the writer to refuse (an empty hand-over is refused as well).
        const size_t widest = 2 * static_cast<size_t>(MaxRLELineWords(width));
        const CBitonalLineScratch aside(widest + 2 * static_cast<size_t>(RLELineWordCount(runs)));
        const size_t values = static_cast<size_t>(MergeRLEBoundaries(line, runs, aside.Data()) - aside.Data());
        if (values > widest) {
            return place;
        }
        std::copy(aside.Data(), aside.Data() + values, place);
        return place + values;
    });
}

} // namespace Image
