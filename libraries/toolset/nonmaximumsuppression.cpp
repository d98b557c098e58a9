// The isolated local maxima of a gray image, block by block. Each band's column maxima give its blocks' greatest
// values, and byte codes of those values' places, maxed over the band's rows and the block's columns, the place
// of the block's greatest pixel (the rows' equality masks where blocks are too big for a byte); each row's maxima
// over the window's width, made sixteen columns a step as the row is taken and gathered per band over the rows
// above, in and below it, give the window's greatest value in three reads, so that only windows holding another
// pixel of the maximum's value are visited, and only where such a pixel would follow the maximum in the order.
#include "nonmaximumsuppression.h"
#include <algorithm>
#include <cstring>
#include <emmintrin.h>

namespace Image {

namespace {

// out[x] = max(a[x], b[x]) over n bytes (out may be a).
void MaxRun(uint8_t* out, const uint8_t* a, const uint8_t* b, int n)
{
    int x = 0;
    for (; x + 16 <= n; x += 16) {
        const __m128i u = _mm_loadu_si128(reinterpret_cast<const __m128i*>(a + x));
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(b + x));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + x), _mm_max_epu8(u, v));
    }
    for (; x < n; ++x) {
        out[x] = std::max(a[x], b[x]);
    }
}

// buf[x] = max(buf[x], ..., buf[x + w - 1]) for x below n, by doubling; buf holds n + w + 16 bytes, zeros past n
// (left dirty).
void ForwardWindowMaxima(uint8_t* buf, int n, int w)
{
    int power = 1;
    for (; 2 * power <= w; power *= 2) {
        MaxRun(buf, buf, buf + power, n + w - 2 * power);
    }
    MaxRun(buf, buf, buf + (w - power), n);
}

// codes[x] = max(codes[x], row[x] == values[x] ? base[x] + offset : 0) over n columns.
void MaxEqualityCodes(uint8_t* codes, const uint8_t* row, const uint8_t* values, const uint8_t* base, int offset,
    int n)
{
    const __m128i add = _mm_set1_epi8(static_cast<char>(offset));
    int x = 0;
    for (; x + 16 <= n; x += 16) {
        const __m128i u = _mm_loadu_si128(reinterpret_cast<const __m128i*>(row + x));
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(values + x));
        const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(base + x));
        const __m128i c = _mm_loadu_si128(reinterpret_cast<const __m128i*>(codes + x));
        const __m128i code = _mm_and_si128(_mm_cmpeq_epi8(u, v), _mm_add_epi8(b, add));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(codes + x), _mm_max_epu8(c, code));
    }
    for (; x < n; ++x) {
        if (row[x] == values[x]) {
            codes[x] = std::max(codes[x], static_cast<uint8_t>(base[x] + offset));
        }
    }
}

// Bit x of mask[x / 16] set where row[x] == values[x], over n columns.
void EqualityMask(const uint8_t* row, const uint8_t* values, int n, uint16_t* mask)
{
    int x = 0;
    for (; x + 16 <= n; x += 16) {
        const __m128i u = _mm_loadu_si128(reinterpret_cast<const __m128i*>(row + x));
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(values + x));
        mask[x / 16] = static_cast<uint16_t>(_mm_movemask_epi8(_mm_cmpeq_epi8(u, v)));
    }
    if (x < n) {
        uint16_t bits = 0;
        for (int i = 0; x + i < n; ++i) {
            bits = static_cast<uint16_t>(bits | ((row[x + i] == values[x + i] ? 1u : 0u) << i));
        }
        mask[x / 16] = bits;
    }
}

} // namespace

// Whether m's window, which holds no greater value than m's, holds outside the block [x0, x1) x [y0, y1) another
// pixel of that value that follows m in the order: a greater x + y, or an equal one further right. Row y's
// candidates thus start at column mx + my - y (above m's row) or just past it; the rows below come first, where
// most such pixels lie.
bool CNonMaximumSuppression::HasLaterTieAround(int mx, int my, int x0, int x1, int y0, int y1) const
{
    const int left = std::max(mx - radiusX, 0);
    const int right = std::min(mx + radiusX + 1, width);
    const int top = std::max(my - radiusY, 0);
    const int bottom = std::min(my + radiusY + 1, height);
    const uint8_t value = rows[static_cast<size_t>(my)][mx];
    const __m128i wanted = _mm_set1_epi8(static_cast<char>(value));
    const int last = width;
    if (left + 16 <= width && right - left <= 16) {
        // The window's rows in one read each, from the lowest, where most such pixels lie.
        auto span = [left](int from, int to) {
            return from >= to ? 0u : ((1u << (to - left)) - 1) & ~((1u << (from - left)) - 1);
        };
        const uint32_t block = span(std::max(x0, left), std::min(x1, right));
        for (int y = bottom - 1; y >= top; --y) {
            const __m128i u = _mm_loadu_si128(reinterpret_cast<const __m128i*>(rows[static_cast<size_t>(y)] + left));
            const uint32_t bits = static_cast<uint32_t>(_mm_movemask_epi8(_mm_cmpeq_epi8(u, wanted)));
            const uint32_t later = span(std::max(left, mx + my - y + (y < my ? 0 : 1)), right);
            if ((bits & later & (y >= y0 && y < y1 ? ~block : ~0u)) != 0) {
                return true;
            }
        }
        return false;
    }
    auto found = [value, wanted, last](const uint8_t* row, int from, int to) {
        int x = from;
        // Sixteen columns a read where the row holds them.
        for (; x < to && x + 16 <= last; x += 16) {
            const __m128i u = _mm_loadu_si128(reinterpret_cast<const __m128i*>(row + x));
            const int n = std::min(16, to - x);
            const uint32_t bits = static_cast<uint32_t>(_mm_movemask_epi8(_mm_cmpeq_epi8(u, wanted)));
            if ((bits & ((1u << n) - 1)) != 0) {
                return true;
            }
        }
        for (; x < to; ++x) {
            if (row[x] == value) {
                return true;
            }
        }
        return false;
    };
    for (int y = bottom - 1; y >= top; --y) {
        const uint8_t* row = rows[static_cast<size_t>(y)];
        const int from = std::max(left, mx + my - y + (y < my ? 0 : 1));
        if (y >= y0 && y < y1) {
            if (found(row, from, std::min(right, x0)) || found(row, std::max(from, x1), right)) {
                return true;
            }
        } else if (found(row, from, right)) {
            return true;
        }
    }
    return false;
}

// The row's maxima over the window's width (2 radiusX + 1 columns centred, clipped at the sides) into out: the
// row padded with zeros, maxima over powers of two by doubling, and the window as two overlapping ones.
void CNonMaximumSuppression::RowWindowMaxima(const uint8_t* row, uint8_t* out)
{
    const int span = 2 * radiusX + 1;
    uint8_t* padded = scratch.data();
    std::memcpy(padded + radiusX, row, static_cast<size_t>(width));
    // After each step padded[i] is the maximum of the power columns from i, for i below width + span - power.
    int power = 1;
    for (; 2 * power <= span; power *= 2) {
        MaxRun(padded, padded, padded + power, width + span - 2 * power);
    }
    MaxRun(out, padded, padded + (span - power), width);
    // The doubling wrote into the padding: zero it again for the next row.
    std::memset(padded, 0, static_cast<size_t>(radiusX));
    std::memset(padded + radiusX + width, 0, scratch.size() - static_cast<size_t>(radiusX + width));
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
    const LObj::CPtr<IImageInfo> info = image->GetImageInfo();
    width = info->GetWidth();
    height = info->GetHeight();
    const int bx = radiusX + 1;
    const int by = radiusY + 1;
    // ceil((H - 1) / by): when H - 1 is a multiple of by the last row belongs to no band.
    const int bands = height <= 1 ? 0 : (height - 1 + by - 1) / by;
    if (bands == 0 || width <= 0) {
        return;
    }
    const LObj::CPtr<IGrayImageReader> reader = GetGrayReader(image);
    rows.assign(static_cast<size_t>(height), nullptr);
    // The window maxima of the rows a band's windows reach, in a ring.
    const int ring = by + 2 * radiusY;
    std::vector<uint8_t> windowMaxima(static_cast<size_t>(ring) * width);
    std::vector<const uint8_t*> windowRows(static_cast<size_t>(height), nullptr);
    // Of those, per column: the greatest of the t rows above the band (row t of above), of the band's rows, and of
    // the t rows below it; row 0 of above and below is zeros.
    const size_t stride = static_cast<size_t>(width);
    std::vector<uint8_t> above(static_cast<size_t>(radiusY + 1) * stride, 0);
    std::vector<uint8_t> below(static_cast<size_t>(radiusY + 1) * stride, 0);
    std::vector<uint8_t> band(stride);
    scratch.assign(static_cast<size_t>(width + 2 * (2 * radiusX + 1) + 16), 0);
    // The band's column maxima, each column's block maximum, and each band row's equality with it.
    std::vector<uint8_t> columns(static_cast<size_t>(width));
    std::vector<uint8_t> blockValues(static_cast<size_t>(width));
    const int maskWords = (width + 15) / 16 + 1;
    std::vector<uint16_t> masks(static_cast<size_t>(by) * maskWords, 0);
    const bool masked = bx <= 16;
    // Where a block's places fit a byte, each row's pixels of the block's value carry the code
    // (x - x0 + y - y0) bx + x - x0 + 1, which grows with the order among them: the greatest over the block is m.
    const bool coded = bx * (bx + by - 1) <= 255;
    std::vector<uint8_t> codeBase(static_cast<size_t>(width));
    for (int x = 0; x < width; ++x) {
        codeBase[static_cast<size_t>(x)] = static_cast<uint8_t>(x % bx * (bx + 1) + 1);
    }
    // Padded for the blocks' maxima over bx columns from each column.
    std::vector<uint8_t> codes(static_cast<size_t>(width + bx + 16), 0);
    std::vector<uint8_t> blockMaxima(codes.size(), 0);

    int taken = 0;    // rows below it have been taken
    int released = 0; // rows below it have been given back
    for (int k = 0; k < bands; ++k) {
        const int y0 = k * by;
        const int y1 = std::min(height, y0 + by);
        for (const int last = std::min(height, y1 + radiusY); taken < last; ++taken) {
            const auto* row = reinterpret_cast<const uint8_t*>(reader->GetLine(taken));
            rows[static_cast<size_t>(taken)] = row;
            uint8_t* maximaRow = &windowMaxima[static_cast<size_t>(taken % ring) * width];
            RowWindowMaxima(row, maximaRow);
            windowRows[static_cast<size_t>(taken)] = maximaRow;
        }
        std::memcpy(band.data(), windowRows[static_cast<size_t>(y0)], stride);
        for (int y = y0 + 1; y < y1; ++y) {
            MaxRun(band.data(), band.data(), windowRows[static_cast<size_t>(y)], width);
        }
        for (int t = 1; t <= radiusY; ++t) {
            uint8_t* a = &above[static_cast<size_t>(t) * stride];
            uint8_t* b = &below[static_cast<size_t>(t) * stride];
            if (y0 - t >= 0) {
                MaxRun(a, a - stride, windowRows[static_cast<size_t>(y0 - t)], width);
            } else {
                std::memcpy(a, a - stride, stride);
            }
            if (y1 + t - 1 < height) {
                MaxRun(b, b - stride, windowRows[static_cast<size_t>(y1 + t - 1)], width);
            } else {
                std::memcpy(b, b - stride, stride);
            }
        }
        std::memcpy(columns.data(), rows[static_cast<size_t>(y0)], static_cast<size_t>(width));
        for (int y = y0 + 1; y < y1; ++y) {
            MaxRun(columns.data(), columns.data(), rows[static_cast<size_t>(y)], width);
        }
        std::memcpy(blockMaxima.data(), columns.data(), stride);
        std::memset(blockMaxima.data() + width, 0, blockMaxima.size() - stride);
        ForwardWindowMaxima(blockMaxima.data(), width, bx);
        for (int x0 = 0; x0 < width; x0 += bx) {
            const int x1 = std::min(width, x0 + bx);
            std::memset(&blockValues[static_cast<size_t>(x0)], blockMaxima[static_cast<size_t>(x0)],
                static_cast<size_t>(x1 - x0));
        }
        if (coded) {
            std::memset(codes.data(), 0, codes.size());
            for (int y = y0; y < y1; ++y) {
                MaxEqualityCodes(codes.data(), rows[static_cast<size_t>(y)], blockValues.data(), codeBase.data(),
                    (y - y0) * bx, width);
            }
            ForwardWindowMaxima(codes.data(), width, bx);
        } else if (masked) {
            for (int y = y0; y < y1; ++y) {
                EqualityMask(rows[static_cast<size_t>(y)], blockValues.data(), width,
                    &masks[static_cast<size_t>(y - y0) * maskWords]);
            }
        }
        for (int x0 = 0; x0 < width; x0 += bx) {
            const int x1 = std::min(width, x0 + bx);
            const uint8_t value = blockValues[static_cast<size_t>(x0)];
            if (value == 0) {
                continue;
            }
            // The block's greatest pixel: from the lowest row up, the rightmost pixel of the value in each row,
            // until no row above can beat the sum x + y (a higher row wins with a greater sum, or an equal one
            // further right).
            int mx = -1;
            int my = 0;
            if (coded) {
                const int code = codes[static_cast<size_t>(x0)] - 1;
                mx = x0 + code % bx;
                my = y0 + code / bx - code % bx;
            }
            for (int y = y1 - 1; !coded && y >= y0 && (mx < 0 || mx + my <= x1 - 1 + y); --y) {
                int x = -1;
                if (masked) {
                    const uint16_t* word = &masks[static_cast<size_t>(y - y0) * maskWords + x0 / 16];
                    const uint32_t bits = ((static_cast<uint32_t>(word[0]) | (static_cast<uint32_t>(word[1]) << 16))
                                              >> (x0 % 16))
                        & ((1u << (x1 - x0)) - 1);
                    x = bits != 0 ? x0 + 31 - __builtin_clz(bits) : -1;
                } else {
                    const uint8_t* row = rows[static_cast<size_t>(y)];
                    for (x = x1 - 1; x >= x0 && row[x] != value; --x) {
                    }
                    x = x >= x0 ? x : -1;
                }
                if (x >= 0 && (mx < 0 || x + y > mx + my || (x + y == mx + my && x > mx))) {
                    mx = x;
                    my = y;
                }
            }
            // The window's greatest value: above m's, a greater pixel lies outside the block (which holds none); equal
            // to it, another pixel of the value may follow m in the order.
            const int rowsAbove = y0 - std::max(my - radiusY, 0);
            const int rowsBelow = std::max(std::min(my + radiusY + 1, height) - y1, 0);
            const uint8_t around = std::max({ above[static_cast<size_t>(rowsAbove) * stride + mx], band[mx],
                below[static_cast<size_t>(rowsBelow) * stride + mx] });
            if (around > value) {
                continue;
            }
            // Where the value spreads flat, the pixel below m or to its right outside the block settles it.
            if ((my + 1 == y1 && my + 1 < height && rows[static_cast<size_t>(my + 1)][mx] == value)
                || (mx + 1 == x1 && mx + 1 < width && rows[static_cast<size_t>(my)][mx + 1] == value)
                || HasLaterTieAround(mx, my, x0, x1, y0, y1)) {
                continue;
            }
            maxima.Add(CLocalMaximum{ mx, my, value });
        }
        // The next band reads from radiusY rows above its own.
        for (const int keep = std::min(taken, y1 - radiusY); released < keep; ++released) {
            reader->ReleaseLine(released);
            rows[static_cast<size_t>(released)] = nullptr;
        }
    }
    for (; released < taken; ++released) {
        reader->ReleaseLine(released);
        rows[static_cast<size_t>(released)] = nullptr;
    }
}

} // namespace Image
