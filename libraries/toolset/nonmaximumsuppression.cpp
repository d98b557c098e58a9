// The isolated local maxima of a gray image, block by block.
#include "nonmaximumsuppression.h"
#include <algorithm>

namespace Image {

namespace {

// The order as one number: the value, then x + y, then x (sides below 2^19 each).
inline int64_t Key(int value, int x, int y)
{
    return (static_cast<int64_t>(value) << 40) | (static_cast<int64_t>(x + y) << 20) | x;
}

} // namespace

// Whether a pixel of m's window outside the block [x0, x1) x [y0, y1) is greater than m: a greater value settles it
// at once; an equal one goes to the order's tie rules.
bool CNonMaximumSuppression::HasGreaterAround(int mx, int my, int x0, int x1, int y0, int y1) const
{
    const int left = std::max(mx - radiusX, 0);
    const int right = std::min(mx + radiusX + 1, width);
    const int top = std::max(my - radiusY, 0);
    const int bottom = std::min(my + radiusY + 1, height);
    const uint8_t mv = rows[static_cast<size_t>(my)][mx];
    const int64_t mkey = Key(mv, mx, my);
    auto greaterIn = [&](const uint8_t* row, int y, int from, int to) {
        for (int x = from; x < to; ++x) {
            if (row[x] >= mv && (row[x] > mv || Key(mv, x, y) > mkey)) {
                return true;
            }
        }
        return false;
    };
    for (int y = top; y < bottom; ++y) {
        const uint8_t* row = rows[static_cast<size_t>(y)];
        if (y >= y0 && y < y1) {
            if (greaterIn(row, y, left, x0) || greaterIn(row, y, x1, right)) {
                return true;
            }
        } else if (greaterIn(row, y, left, right)) {
            return true;
        }
    }
    return false;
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
    const LObj::CPtr<IGrayImageReader> reader = GetGrayReader(image);
    rows.assign(static_cast<size_t>(std::max(height, 0)), nullptr);
    int taken = 0;    // rows below it have been taken
    int released = 0; // rows below it have been given back
    for (int k = 0; k < bands; ++k) {
        const int y0 = k * by;
        const int y1 = std::min(height, y0 + by);
        for (const int last = std::min(height, y1 + radiusY); taken < last; ++taken) {
            rows[static_cast<size_t>(taken)] = reinterpret_cast<const uint8_t*>(reader->GetLine(taken));
        }
        for (int x0 = 0; x0 < width; x0 += bx) {
            const int x1 = std::min(width, x0 + bx);
            int64_t best = -1;
            for (int y = y0; y < y1; ++y) {
                const uint8_t* row = rows[static_cast<size_t>(y)];
                for (int x = x0; x < x1; ++x) {
                    best = std::max(best, Key(row[x], x, y));
                }
            }
            const int mx = static_cast<int>(best & 0xFFFFF);
            const int my = static_cast<int>((best >> 20) & 0xFFFFF) - mx;
            const uint8_t value = rows[static_cast<size_t>(my)][mx];
            if (value != 0 && !HasGreaterAround(mx, my, x0, x1, y0, y1)) {
                maxima.Add(CLocalMaximum{ mx, my, value });
            }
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
