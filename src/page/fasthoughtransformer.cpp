// The fast Hough transform, in place on a work image of 2h rows: the leftward half in rows 0 ... h - 1 (source rows
// in reverse), the rightward half in rows h ... 2h - 1, each level one pass of averages over pairs of rows.
#include "fasthoughtransformer.h"
#include <cmath>
#include <cstring>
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

// target[x] = (a[x] + b[(x + offset) mod w]) >> 1, offset in 0 ... w - 1; target may be a, never b.
void AverageShifted(uint8_t* target, const uint8_t* a, const uint8_t* b, int offset, int w)
{
    const int split = w - offset;
    for (int x = 0; x < split; ++x) {
        target[x] = static_cast<uint8_t>((a[x] + b[x + offset]) >> 1);
    }
    for (int x = split; x < w; ++x) {
        target[x] = static_cast<uint8_t>((a[x] + b[x - split]) >> 1);
    }
}

// One pair of rows from their old values: B first from the saved copy of B, then A, which B's new values needed.
void CombinePair(uint8_t* a, uint8_t* b, uint8_t* spare, int k, int sign, int w)
{
    std::memcpy(spare, b, static_cast<size_t>(w));
    const int offsetA = ((sign * k) % w + w) % w;
    const int offsetB = ((sign * (k + 1)) % w + w) % w;
    AverageShifted(b, a, spare, offsetB, w);
    AverageShifted(a, a, spare, offsetA, w);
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
    std::vector<uint8_t> spare(static_cast<size_t>(w) + 1);
    for (int level = 1; level <= p; ++level) {
        const int s = 1 << level;
        const int half = s / 2;
        for (int b = 0; b < (1 << (p - level)); ++b) {
            for (int j = 0; j < half; ++j) {
                const int k = ReverseBits(j, level - 1);
                // Offsets count from the middle outwards in both halves.
                CombinePair(rows[static_cast<size_t>(h - 1 - b * s - j)], rows[static_cast<size_t>(h - 1 - b * s - half - j)],
                    spare.data(), k, -1, w);
                CombinePair(rows[static_cast<size_t>(h + b * s + j)], rows[static_cast<size_t>(h + b * s + half + j)],
                    spare.data(), k, 1, w);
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
