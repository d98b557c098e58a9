// The rotation set-up and its gray fetcher. Positions advance by c and -s per pixel in 64 bits, which gives the
// 32-bit results wherever those do not overflow.
#include "rotateimpl.h"
#include <cmath>
#include <vector>
#include "moduleconstants.h"

namespace Image {

namespace {

// Rotates by inverse mapping: each result pixel is traced back to a Q15 position in the source and
// blended from the four pixels around it. The base constructor settles everything that stays
// fixed, in order: source limits, rotated size, result limits, coefficients, origin and image
// info. Fetch relies on those values and fills the whole strip that contains the requested row,
// stepping the source position along each line.
const int MaxSide = 32512;

// The limit itself passes; the constructor applies this to the source before computing with its
// sides, and again to the rotated size, which can be larger.
void CheckSide(int width, int height)
{
    if (width > MaxSide || height > MaxSide) {
        LObj::GenerateCheck(ErrImageSizeOfImageTooBig(), LObj::Format(L"%d x %d", MaxSide, MaxSide), L"", L"");
    }
}

int32_t RoundQ15(double v)
{
    const double scaled = v * 32768;
    // The cast truncates toward zero, so the half must carry the sign of the value: -23170.47
    // becomes -23170.97 and then -23170.
    return static_cast<int32_t>(scaled < 0 ? scaled - 0.5 : scaled + 0.5);
}

// Plain division would round negative positions toward zero; here -1 over 32768 gives -1, not 0. b
// must be positive.
inline int64_t FloorDiv(int64_t a, int64_t b) { return a >= 0 ? a / b : -((-a + b - 1) / b); }

} // namespace

void RotationCosSin(const LObj::rational& angle, int32_t& c, int32_t& s)
{
    const double radians = static_cast<double>(angle.Numerator()) / static_cast<double>(angle.Denominator())
        * 0.017453292519943295;
    c = RoundQ15(std::cos(radians));
    s = RoundQ15(std::sin(radians));
}

CSize ComputeRotatedSize(CSize size, const LObj::rational& angle)
{
    int32_t c, s;
    RotationCosSin(angle, c, s);
    // Sizes are measured between the centres of the outer pixels, hence the 1 taken off here and
    // added back after rounding. A 101 x 101 image at 45 degrees has c = s = 23170, a span of
    // 4634000 that rounds to 141, and so a side of 142.
    const int64_t w = size.Width - 1, h = size.Height - 1;
    const int64_t x = std::llabs(w * c) + std::llabs(h * s);
    const int64_t y = std::llabs(w * s) + std::llabs(h * c);
    const int64_t width = ((x + 16384) >> 15) + 1, height = ((y + 16384) >> 15) + 1;
    // Sides far past the limit stay past it, not wrapped.
    return CSize(static_cast<int>(std::min<int64_t>(width, INT32_MAX)), static_cast<int>(std::min<int64_t>(height, INT32_MAX)));
}

CRotateImplBase::CRotateImplBase(const IImage* source, const LObj::rational& angle) : sourceImage(source)
{
    if (source == nullptr) {
        LObj::GenerateInternalError("rotateimpl", 56);
        return;
    }
    const LObj::CPtr<IImageInfo> info = source->GetImageInfo();
    sourceWidth = info->GetWidth();
    sourceHeight = info->GetHeight();
    CheckSide(sourceWidth, sourceHeight);
    const CSize result = ComputeRotatedSize(CSize(sourceWidth, sourceHeight), angle);
    CheckSide(result.Width, result.Height);
    resultWidth = result.Width;
    resultHeight = result.Height;
    RotationCosSin(angle, c, s);
    const int64_t wr = resultWidth - 1, hr = resultHeight - 1;
    // Maps the centre of the result onto the centre of the source. For 101 x 51 at 90 degrees the
    // result is 51 x 101, c is 0 and s is 32768, so x0 is 0 and y0 is 50 * 32768: result pixel (0,
    // 0) reads source column 0, row 50.
    x0 = (int64_t(sourceWidth) * 32768 - s * hr - c * wr - 32768) / 2;
    y0 = (int64_t(sourceHeight) * 32768 - 32768 + s * wr - c * hr) / 2;
    const LObj::CPtr<IImageInfoEditor> editor = CreateImageInfoEditor();
    resultInfo = editor->CreateEditableCopy(info.Ptr(), false, false);
    editor->SetSize(resultInfo.Ptr(), resultWidth, resultHeight);
}

template <class TColor>
CRotateImpl<TColor>::CRotateImpl(const IImage* source, const LObj::rational& angle) : CRotateImplBase(source, angle)
{
    // The inner maximum avoids dividing by zero when the base constructor returned early with no
    // width. A width of 1000 gives 260 rows.
    rowsPerStrip = std::max(1, 260000 / std::max(1, resultWidth));
}

template <class TColor> void CRotateImpl<TColor>::Fetch(int row, typename CPixelTraits<TColor>::Writer* writer)
{
    if (row < 0 || row >= resultHeight) {
        LObj::GenerateInternalError("rotateimpl", 58);
        return;
    }
    LObj::CPtr<typename CPixelTraits<TColor>::Reader> reader;
    GetImageReader(sourceImage.Ptr(), reader);
    CheckedPointer(writer);
    // Rounds down to the start of the strip: with 260 rows per strip, row 300 starts at 260.
    const int first = row / rowsPerStrip * rowsPerStrip;
    const int end = std::min(resultHeight, first + rowsPerStrip);
    // Source rows taken when a sample first needs them, all given back at the end of the strip.
    std::vector<const uint8_t*> rows(static_cast<size_t>(sourceHeight), nullptr);
    const auto sourceRow = [&](int y) {
        if (rows[y] == nullptr) {
            rows[y] = reinterpret_cast<const uint8_t*>(reader->GetLine(y));
        }
        return rows[y];
    };
    const int64_t limitX = int64_t(sourceWidth) * 32768, limitY = int64_t(sourceHeight) * 32768;
    const uint8_t paper = background.Value;
    for (int y = first; y < end; ++y) {
        uint8_t* out = reinterpret_cast<uint8_t*>(writer->GetLineBuffer(y));
        // Starting from the row number, not from the previous line, keeps a row's pixels
        // independent of the strip it falls in.
        int64_t sx = x0 + int64_t(s) * y, sy = y0 + int64_t(c) * y;
        for (int x = 0; x < resultWidth; ++x, sx += c, sy -= s) {
            // No neighbour inside: paper, without sampling.
            if (sx <= -32768 || sx >= limitX || sy <= -32768 || sy >= limitY) {
                out[x] = paper;
                continue;
            }
            // Flooring keeps the fractions within 0 to 32767 left of and above the image too: sx =
            // -8192 gives column -1 and fx = 24576, so column 0 gets three quarters of the weight.
            const int64_t left = FloorDiv(sx, 32768), top = FloorDiv(sy, 32768);
            const int32_t fx = static_cast<int32_t>(sx - left * 32768), fy = static_cast<int32_t>(sy - top * 32768);
            const int32_t w00 = ((32768 - fy) * (32768 - fx)) >> 15, w01 = ((32768 - fy) * fx) >> 15;
            const int32_t w10 = ((32768 - fx) * fy) >> 15, w11 = (fy * fx) >> 15;
            const int l = static_cast<int>(left), t = static_cast<int>(top);
            int32_t sum;
            // In the last column or row one neighbour is already outside, so those positions take
            // the checked branch even when its weight is 0.
            if (l >= 0 && l + 1 < sourceWidth && t >= 0 && t + 1 < sourceHeight) {
                const uint8_t* a = sourceRow(t) + l;
                const uint8_t* b = sourceRow(t + 1) + l;
                sum = w00 * a[0] + w01 * a[1] + w10 * b[0] + w11 * b[1];
            } else {
                // Neighbours outside the source count as paper.
                const auto at = [&](int xx, int yy) -> int32_t {
                    return xx >= 0 && xx < sourceWidth && yy >= 0 && yy < sourceHeight ? sourceRow(yy)[xx] : paper;
                };
                sum = w00 * at(l, t) + w01 * at(l + 1, t) + w10 * at(l, t + 1) + w11 * at(l + 1, t + 1);
            }
            // The truncated weights may total up to 3 less than 32768; the rounding absorbs that,
            // so four neighbours of 255 still give 255.
            out[x] = static_cast<uint8_t>((sum + 16384) >> 15);
        }
        writer->ReleaseLine(y);
    }
    for (int y = 0; y < sourceHeight; ++y) {
        if (rows[y] != nullptr) {
            reader->ReleaseLine(y);
        }
    }
}

template class CRotateImpl<CGrayColor>;

} // namespace Image
