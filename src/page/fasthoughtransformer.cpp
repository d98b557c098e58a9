// The fast Hough transform, in place on a work image of 2h rows: the leftward half in rows 0 ... h - 1 (source rows
// in reverse), the rightward half in rows h ... 2h - 1, each level one pass of averages over pairs of rows.
#include "fasthoughtransformer.h"
#include <cmath>
#include <cstring>
#include <emmintrin.h>
#include <utility>
#include <vector>
#include "frame/registration.h"

namespace Image {

namespace {

// The lowest bits of value in reverse order.
int ReverseBits(int value, int bits)
{
    int reversed = 0;
    for (int i = 0; i < bits; ++i) {
        reversed = (reversed << 1) | ((value >> i) & 1);
    }
    return reversed;
}

// target[x] = (a[x] + b[x]) >> 1 over n bytes; target may be a, never b. Sixteen at a time: the rounded-up mean
// less the carry of the odd sums.
void AverageRun(uint8_t* target, const uint8_t* a, const uint8_t* b, int n)
{
    int x = 0;
    const __m128i one = _mm_set1_epi8(1);
    for (; x + 16 <= n; x += 16) {
        const __m128i u = _mm_loadu_si128(reinterpret_cast<const __m128i*>(a + x));
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(b + x));
        const __m128i odd = _mm_and_si128(_mm_xor_si128(u, v), one);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(target + x), _mm_sub_epi8(_mm_avg_epu8(u, v), odd));
    }
    for (; x < n; ++x) {
        target[x] = static_cast<uint8_t>((a[x] + b[x]) >> 1);
    }
}

// target[x] = (a[x] + b[(x + offset) mod w]) >> 1, offset in 0 ... w - 1: two runs, before and after the wrap.
void AverageShifted(uint8_t* target, const uint8_t* a, const uint8_t* b, int offset, int w)
{
    const int split = w - offset;
    AverageRun(target, a, b + offset, split);
    AverageRun(target + split, a + split, b, offset);
}

// One pair of rows from their old values: B's new values into the spare row while A and B are intact, then A in
// place; the spare row becomes B's and B's old row the spare.
void CombinePair(uint8_t* a, uint8_t*& b, uint8_t*& spare, int k, int sign, int w)
{
    const int offsetA = ((sign * k) % w + w) % w;
    const int offsetB = ((sign * (k + 1)) % w + w) % w;
    AverageShifted(spare, a, b, offsetB, w);
    AverageShifted(a, a, b, offsetA, w);
    std::swap(b, spare);
}

} // namespace

bool CFastHoughTransformer::GetResultSize(const CSize& sourceSize, const LObj::IObject*, CSize& resultSize)
{
    resultSize = CSize(sourceSize.Width, 2 * sourceSize.Height - 1);
    return true;
}

void CFastHoughTransformer::Transform(LObj::CPtr<IImage>& result, const IImage* image, const LObj::IObject* params,
    ICompoundCoordinatesConverter* converters)
{
    if (image == nullptr) {
        LObj::GenerateInternalError("fasthoughtransformer", 60);
        return;
    }
    if (image->GetColority() != C_Gray) {
        LObj::GenerateInternalError("fasthoughtransformer", 64);
        return;
    }
    AppendConverter(converters, this, image, params);
    if (params != nullptr) {
        LObj::GenerateInternalError("fasthoughtransformer", 69);
        return;
    }
    const LObj::CPtr<IImageInfo> info = image->GetImageInfo();
    const int w = info->GetWidth();
    const int h = info->GetHeight();
    // The levels pair rows within blocks of 2^L: another height would leave the work image.
    if (h <= 0 || (h & (h - 1)) != 0) {
        LObj::GenerateInternalError("fasthoughtransformer", 77);
        return;
    }
    const int p = static_cast<int>(std::log(static_cast<double>(h)) * 1.4426950408889634 + 0.5);
    // The largest shift of the last level is h/2 - 1; it must stay inside a row.
    if (p > 0 && h / 2 - 1 >= w) {
        LObj::GenerateInternalError("fasthoughtransformer", 83);
        return;
    }

    const LObj::CPtr<IImageInfoEditor> editor = CreateImageInfoEditor();
    const LObj::CPtr<IImageServices> services = CreateObject<IImageServices>(L"Image.ImageServices");
    const LObj::CPtr<IImageInfo> workInfo = editor->CreateEditableCopy(info.Ptr(), true, false);
    editor->SetSize(workInfo.Ptr(), w, 2 * h);
    editor->SetOrientation(workInfo.Ptr(), 0);
    const LObj::CPtr<IImage> work = services->CreateWritableGrayImage(workInfo.Ptr(), 4);
    const LObj::CPtr<IGrayImageWriter> writer = GetGrayWriter(work.Ptr());
    std::vector<uint8_t*> rows(static_cast<size_t>(2 * h));
    for (int y = 0; y < 2 * h; ++y) {
        rows[static_cast<size_t>(y)] = reinterpret_cast<uint8_t*>(writer->GetLineBuffer(y));
    }
    {
        const LObj::CPtr<IGrayImageReader> reader = GetGrayReader(image);
        for (int y = 0; y < h; ++y) {
            const CGrayColor* line = reader->GetLine(y);
            std::memcpy(rows[static_cast<size_t>(h + y)], line, static_cast<size_t>(w));
            std::memcpy(rows[static_cast<size_t>(h - 1 - y)], line, static_cast<size_t>(w));
            reader->ReleaseLine(y);
        }
    }
    // The work rows as the levels see them: a pair's second row trades places with the spare row.
    std::vector<uint8_t> spareRow(static_cast<size_t>(w) + 1);
    uint8_t* spare = spareRow.data();
    for (int level = 1; level <= p; ++level) {
        const int s = 1 << level;
        const int half = s / 2;
        for (int b = 0; b < (1 << (p - level)); ++b) {
            for (int j = 0; j < half; ++j) {
                const int k = ReverseBits(j, level - 1);
                // Offsets count from the middle outwards in both halves.
                CombinePair(rows[static_cast<size_t>(h - 1 - b * s - j)], rows[static_cast<size_t>(h - 1 - b * s - half - j)],
                    spare, k, -1, w);
                CombinePair(rows[static_cast<size_t>(h + b * s + j)], rows[static_cast<size_t>(h + b * s + half + j)],
                    spare, k, 1, w);
            }
        }
    }

    const LObj::CPtr<IImageInfo> resultInfo = editor->CreateEditableCopy(workInfo.Ptr(), true, false);
    editor->SetSize(resultInfo.Ptr(), w, 2 * h - 1);
    editor->SetOrientation(resultInfo.Ptr(), 0);
    const LObj::CPtr<IImage> made = services->CreateWritableGrayImage(resultInfo.Ptr(), 4);
    const LObj::CPtr<IGrayImageWriter> resultWriter = GetGrayWriter(made.Ptr());
    // Row h - 1 twice: the leftward copy, written second, stays (both are the column means).
    for (int i = 0; i < h; ++i) {
        const int r = ReverseBits(i, p);
        const int copies[2][2] = { { h - 1 + i, h + r }, { h - 1 - i, h - 1 - r } };
        for (const auto& pair : copies) {
            std::memcpy(resultWriter->GetLineBuffer(pair[0]), rows[static_cast<size_t>(pair[1])], static_cast<size_t>(w));
            resultWriter->ReleaseLine(pair[0]);
        }
    }
    for (int y = 0; y < 2 * h; ++y) {
        writer->ReleaseLine(y);
    }
    result = made;
}

} // namespace Image

TESSEL_REGISTERED_CLASS(CFastHoughTransformer)
