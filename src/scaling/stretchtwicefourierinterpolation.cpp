// Kernels and checks of the 2x enlargement. Columns x - 1 .. x + 2 are clamped into the row; only the first
// and the last two columns need it, the rest run without tests.
#include "stretchtwicefourierinterpolation.h"
#include "scaling/stretchtwicelanes.h"
#include "toolset/moduleconstants.h"

namespace Image {

namespace {

// Weights for the point halfway between pixels x and x + 1, in units of 1/32768. They sum to
// 32768, so a flat area keeps its value: 100 gives (3276800 + 16384) >> 15 = 100.
const int W[4] = {-3393, 19777, 19777, -3393};
// Weights for the point amid four pixels, rows y - 1 .. y + 2 by columns x - 1 .. x + 2. They too
// sum to 32768. The zeros make this no product of W with itself, so it cannot be split into a row
// pass and a column pass.
const int T[4][4] = {
    {-1697, 0, -4096, 2399},
    {0, 9889, 13985, -4096},
    {-4096, 13985, 9889, 0},
    {2399, -4096, 0, -1697},
};
// Applies to the result's sides, so a source side may be at most 16256.
const int MaxSide = 32512;

// The shift is arithmetic: negative sums give 0.
inline uint8_t Clamp15(int sum)
{
    // 16384 is half a unit and rounds to nearest. The negative weights make overshoot normal: 0,
    // 255, 255, 0 under W gives 308, cut to 255, and 255, 0, 0, 255 gives -53, cut to 0.
    const int v = (sum + 16384) >> 15;
    return static_cast<uint8_t>(v < 0 ? 0 : v > 255 ? 255 : v);
}

// x holds four pixel indexes, not byte offsets; C steps over the interleaved channels.
template <int C> inline int Horizontal(const uint8_t* r, const int* x, int ch)
{
    return W[0] * r[x[0] * C + ch] + W[1] * r[x[1] * C + ch] + W[2] * r[x[2] * C + ch] + W[3] * r[x[3] * C + ch];
}

// The full kernel, zeros included, for columns that may repeat after clamping. OddRow writes the
// same sum out for the inner pixels, so a change to T's zeros must be followed there.
template <int C> inline uint8_t Square(const uint8_t* const* rows, const int* x, int ch)
{
    int sum = 0;
    for (int i = 0; i < 4; ++i) {
        sum += T[i][0] * rows[i][x[0] * C + ch] + T[i][1] * rows[i][x[1] * C + ch] + T[i][2] * rows[i][x[2] * C + ch]
            + T[i][3] * rows[i][x[3] * C + ch];
    }
    return Clamp15(sum);
}

inline void Columns(int x, int width, int* columns)
{
    for (int j = 0; j < 4; ++j) {
        // With width 5, x = 0 gives 0, 0, 1, 2 and x = 4 gives 3, 4, 4, 4; a width of 1 gives four
        // zeros.
        columns[j] = std::min(std::max(x - 1 + j, 0), width - 1);
    }
}

// Pixels 1 .. InnerEnd - 1 have all four columns inside the row.
inline int InnerEnd(int width) { return width > 3 ? width - 2 : 1; }

template <int C> inline void EvenPixelClamped(const uint8_t* r, int x, int width, uint8_t* out)
{
    int columns[4];
    Columns(x, width, columns);
    uint8_t* o = out + 2 * x * C;
    for (int ch = 0; ch < C; ++ch) {
        // On even result rows the source pixel is copied exactly and only its right-hand neighbour
        // is interpolated.
        o[ch] = r[x * C + ch];
        o[C + ch] = Clamp15(Horizontal<C>(r, columns, ch));
    }
}

template <int C> inline void OddPixelClamped(const uint8_t* const* rows, int x, int width, uint8_t* out)
{
    int columns[4];
    Columns(x, width, columns);
    uint8_t* o = out + 2 * x * C;
    for (int ch = 0; ch < C; ++ch) {
        const int k = x * C + ch;
        // Straight below a source pixel only the column counts, so W runs over the four rows; the
        // point beside it needs the square kernel.
        o[ch] = Clamp15(W[0] * rows[0][k] + W[1] * rows[1][k] + W[2] * rows[2][k] + W[3] * rows[3][k]);
        o[C + ch] = Square<C>(rows, columns, ch);
    }
}

template <int C> void EvenRow(const uint8_t* r, int width, uint8_t* out)
{
    const int inner = InnerEnd(width);
    EvenPixelClamped<C>(r, 0, width, out);
    // The lanes return the first pixel they left undone, and the scalar loop goes on from there to
    // inner.
    for (int x = StretchTwiceEvenLanes(r, inner, out, C); x < inner; ++x) {
        const uint8_t* p = r + x * C;
        uint8_t* q = out + 2 * x * C;
        for (int ch = 0; ch < C; ++ch) {
            q[ch] = p[ch];
            q[C + ch] = Clamp15(W[0] * p[ch - C] + W[1] * p[ch] + W[2] * p[ch + C] + W[3] * p[ch + 2 * C]);
        }
    }
    // Starts at 1 for widths up to 3, so pixel 0 is not done twice and a width of 1 skips the
    // loop.
    for (int x = inner; x < width; ++x) {
        EvenPixelClamped<C>(r, x, width, out);
    }
}

template <int C> void OddRow(const uint8_t* const* rows, int width, uint8_t* out)
{
    const int inner = InnerEnd(width);
    OddPixelClamped<C>(rows, 0, width, out);
    const uint8_t *a = rows[0], *b = rows[1], *c = rows[2], *d = rows[3];
    for (int x = StretchTwiceOddLanes(rows, inner, out, C); x < inner; ++x) {
        uint8_t* q = out + 2 * x * C;
        for (int ch = 0; ch < C; ++ch) {
            const int k = x * C + ch;
            // rows[1] and rows[2] enclose the new row and carry the large weights.
            q[ch] = Clamp15(W[0] * a[k] + W[1] * b[k] + W[2] * c[k] + W[3] * d[k]);
            // The kernel's zero taps are left out.
            const int sum = T[0][0] * a[k - C] + T[0][2] * a[k + C] + T[0][3] * a[k + 2 * C]
                + T[1][1] * b[k] + T[1][2] * b[k + C] + T[1][3] * b[k + 2 * C]
                + T[2][0] * c[k - C] + T[2][1] * c[k] + T[2][2] * c[k + C]
                + T[3][0] * d[k - C] + T[3][1] * d[k] + T[3][3] * d[k + 2 * C];
            q[C + ch] = Clamp15(sum);
        }
    }
    for (int x = inner; x < width; ++x) {
        OddPixelClamped<C>(rows, x, width, out);
    }
}

} // namespace

void StretchTwiceEvenRow(const uint8_t* r1, int width, uint8_t* out, int channels)
{
    if (channels == 1) {
        EvenRow<1>(r1, width, out);
    } else {
        // Any count other than 1 is treated as three interleaved channels.
        EvenRow<3>(r1, width, out);
    }
}

// Only columns are clamped in here; all four row pointers must be readable over the full width,
// also at the top and bottom of the image.
void StretchTwiceOddRow(const uint8_t* const rows[4], int width, uint8_t* out, int channels)
{
    if (channels == 1) {
        OddRow<1>(rows, width, out);
    } else {
        OddRow<3>(rows, width, out);
    }
}

CStretchTwiceFourierInterpolationBase::CStretchTwiceFourierInterpolationBase(const IImage* image, int width,
    int height)
    : sourceImage(image), resultWidth(width), resultHeight(height)
{
    if (image == nullptr) {
        LObj::GenerateInternalError("stretchtwicefourierinterpolation", 27);
        return;
    }
    const int colority = image->GetColority();
    if (colority != C_Gray && colority != C_RGB) {
        LObj::GenerateInternalError("stretchtwicefourierinterpolation", 29);
        return;
    }
    const LObj::CPtr<IImageInfo> info = image->GetImageInfo();
    sourceWidth = info->GetWidth();
    sourceHeight = info->GetHeight();
    // Doubled in 64 bits, so that a huge source side cannot wrap round and match by accident.
    if (int64_t(width) != 2 * int64_t(sourceWidth)) {
        LObj::GenerateInternalError("stretchtwicefourierinterpolation", 34);
        return;
    }
    if (int64_t(height) != 2 * int64_t(sourceHeight)) {
        LObj::GenerateInternalError("stretchtwicefourierinterpolation", 35);
        return;
    }
    // An empty source passes the two tests above, as 0 = 2 * 0, and is caught here.
    if (width < 1 || height < 1) {
        LObj::GenerateInternalError("stretchtwicefourierinterpolation", 37);
        return;
    }
    if (width > MaxSide || height > MaxSide) {
        LObj::GenerateCheck(ErrImageSizeOfImageTooBig(), LObj::Format(L"%d x %d", MaxSide, MaxSide), L"", L"");
    }
}

} // namespace Image
