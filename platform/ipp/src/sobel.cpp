// 3x3 Sobel derivatives of 8-bit pixels into 16-bit values, with a replicated border.
// dx grows where brightness grows to the right, dy where it grows downward.
#include <cstddef>
#include "stubstate.h"

using namespace IppStub;

namespace {

// Checks run in a fixed order: null pointer, then size, then arguments, so a call with several
// mistakes reports the first of these. Nothing is written here; the caller stores the size only
// after ippStsNoErr.
IppStatus CheckBufferSizeQuery(IppiSize roi, int mask, int srcType, int dstType, int channels, const int* size)
{
    if (size == nullptr) {
        return ippStsNullPtrErr;
    }
    if (roi.width <= 0 || roi.height <= 0) {
        return ippStsSizeErr;
    }
    if (mask != kIppMask3x3 || srcType != kIppType8u || dstType != kIppType16s || channels != 1) {
        return ippStsBadArgErr;
    }
    return ippStsNoErr;
}

// The filters need no scratch; the size is at least 1 so that callers may allocate it.
const int kSobelBufferSize = 64;

// Enter comes before the argument checks, so a rejected call is still counted and can use up a
// forced status. A negative forced status returns at once and leaves *size untouched; a positive
// one is returned only after the size has been filled in.
IppStatus BufferSizeQuery(TFunction function, IppiSize roi, int mask, int srcType, int dstType, int channels,
    int* size)
{
    IppStatus forced = Enter(function);
    if (forced < 0) {
        return forced;
    }
    IppStatus status = CheckBufferSizeQuery(roi, mask, srcType, dstType, channels, size);
    if (status != ippStsNoErr) {
        return status;
    }
    *size = kSobelBufferSize;
    return forced;
}

// Takes the same order of checks as the size query, with the steps tested between sizes and
// arguments. The buffer must be non-null although the filters never read it.
IppStatus CheckFilter(const Ipp8u* src, int srcStep, const Ipp16s* dst, int dstStep, IppiSize roi, int mask,
    int borderType, const Ipp8u* buffer)
{
    if (src == nullptr || dst == nullptr || buffer == nullptr) {
        return ippStsNullPtrErr;
    }
    if (roi.width <= 0 || roi.height <= 0) {
        return ippStsSizeErr;
    }
    // Steps are in bytes while dst holds 16-bit values: a width of 5 needs a dstStep of at least
    // 10. Halving the step avoids the overflow that doubling a huge width could cause, and an odd
    // step would misalign every second row.
    if (srcStep < roi.width || dstStep / 2 < roi.width || dstStep % 2 != 0) {
        return ippStsStepErr;
    }
    if (mask != kIppMask3x3 || borderType != kIppBorderRepl) {
        return ippStsBadArgErr;
    }
    return ippStsNoErr;
}

// dx = (a + 2b + c) at x + 1 minus the same at x - 1, over the rows above (a), at (b) and below (c).
void RowDx(const Ipp8u* a, const Ipp8u* b, const Ipp8u* c, Ipp16s* d, int width)
{
    // With one column both neighbours replicate the same pixel, so the difference is 0; the
    // general code would read a[1] past the row.
    if (width == 1) {
        d[0] = 0;
        return;
    }
    // At the left edge x - 1 replicates column 0, so column 0 itself is subtracted. The extremes
    // are 4 * 255 = 1020 and -1020, so the narrowing cast loses nothing.
    d[0] = static_cast<Ipp16s>((a[1] - a[0]) + 2 * (b[1] - b[0]) + (c[1] - c[0]));
    for (int x = 1; x < width - 1; x++) {
        d[x] = static_cast<Ipp16s>((a[x + 1] - a[x - 1]) + 2 * (b[x + 1] - b[x - 1]) + (c[x + 1] - c[x - 1]));
    }
    const int l = width - 1;
    d[l] = static_cast<Ipp16s>((a[l] - a[l - 1]) + 2 * (b[l] - b[l - 1]) + (c[l] - c[l - 1]));
}

// dy = (d(x - 1) + 2 d(x) + d(x + 1)) with d = below minus above.
void RowDy(const Ipp8u* up, const Ipp8u* down, Ipp16s* d, int width)
{
    if (width == 1) {
        // All three columns replicate to the same one, so the weights 1 + 2 + 1 fall on a single
        // difference.
        d[0] = static_cast<Ipp16s>(4 * (down[0] - up[0]));
        return;
    }
    // The missing left neighbour replicates column 0, whose weight grows from 2 to 3; the last
    // column is treated alike. Differences of 10 and 20 in the first two columns give 3 * 10 + 20
    // = 50.
    d[0] = static_cast<Ipp16s>(3 * (down[0] - up[0]) + (down[1] - up[1]));
    for (int x = 1; x < width - 1; x++) {
        d[x] = static_cast<Ipp16s>((down[x - 1] - up[x - 1]) + 2 * (down[x] - up[x]) + (down[x + 1] - up[x + 1]));
    }
    const int l = width - 1;
    d[l] = static_cast<Ipp16s>((down[l - 1] - up[l - 1]) + 3 * (down[l] - up[l]));
}

// Both filters share the checks and the row walk; the flag picks the row function. Rows of dst are
// written while later rows still read src, so the two images must not overlap.
template <bool horizontalDerivative>
IppStatus Filter(TFunction function, const Ipp8u* src, int srcStep, Ipp16s* dst, int dstStep, IppiSize roi, int mask,
    int borderType, const Ipp8u* buffer)
{
    IppStatus forced = Enter(function);
    if (forced < 0) {
        return forced;
    }
    IppStatus status = CheckFilter(src, srcStep, dst, dstStep, roi, mask, borderType, buffer);
    if (status != ippStsNoErr) {
        return status;
    }
    for (int y = 0; y < roi.height; y++) {
        // Rows outside the image are replaced by the nearest edge row. With a height of 1, up and
        // down are the same row, so dy is 0 everywhere. The row number is widened before
        // multiplying so that large images do not overflow int.
        const Ipp8u* up = src + static_cast<ptrdiff_t>(y > 0 ? y - 1 : 0) * srcStep;
        const Ipp8u* mid = src + static_cast<ptrdiff_t>(y) * srcStep;
        const Ipp8u* down = src + static_cast<ptrdiff_t>(y + 1 < roi.height ? y + 1 : y) * srcStep;
        Ipp16s* d = reinterpret_cast<Ipp16s*>(reinterpret_cast<Ipp8u*>(dst) + static_cast<ptrdiff_t>(y) * dstStep);
        if (horizontalDerivative) {
            RowDx(up, mid, down, d, roi.width);
        } else {
            RowDy(up, down, d, roi.width);
        }
    }
    // Zero or a forced warning: the whole output has been written in either case.
    return forced;
}

} // namespace

extern "C" {

IppStatus ippiFilterSobelNegVertBorderGetBufferSize(IppiSize roi, int mask, int srcType, int dstType, int channels,
    int* size)
{
    return BufferSizeQuery(F_SobelNegVertGetBufferSize, roi, mask, srcType, dstType, channels, size);
}

IppStatus ippiFilterSobelHorizBorderGetBufferSize(IppiSize roi, int mask, int srcType, int dstType, int channels,
    int* size)
{
    return BufferSizeQuery(F_SobelHorizGetBufferSize, roi, mask, srcType, dstType, channels, size);
}

// The border value is ignored: only replicated borders exist.
IppStatus ippiFilterSobelNegVertBorder_8u16s_C1R(const Ipp8u* src, int srcStep, Ipp16s* dst, int dstStep,
    IppiSize roi, int mask, int borderType, Ipp8u, Ipp8u* buffer)
{
    // Despite the vertical name this is the derivative across columns, right minus left.
    return Filter<true>(F_SobelNegVert, src, srcStep, dst, dstStep, roi, mask, borderType, buffer);
}

IppStatus ippiFilterSobelHorizBorder_8u16s_C1R(const Ipp8u* src, int srcStep, Ipp16s* dst, int dstStep,
    IppiSize roi, int mask, int borderType, Ipp8u, Ipp8u* buffer)
{
    return Filter<false>(F_SobelHoriz, src, srcStep, dst, dstStep, roi, mask, borderType, buffer);
}

} // extern "C"
