// Bitonal line routines of the image core.
#include "rleline.h"
#include <algorithm>
#include <cstring>

namespace Gesso {

namespace {
const int16_t emptyLine[2] = {Image::RLE_END, -1};
}

const int16_t* EmptyLine() { return emptyLine; }

size_t ParseLine(const int16_t* line, size_t capacity, int low, int high)
{
    int previous = low - 1;
    for (size_t i = 0; i + 1 < capacity; i += 2) {
        const int start = line[i];
        const int end = line[i + 1];
        if (start == Image::RLE_END) {
            return end == -1 ? i + 2 : 0;
        }
        if (start <= previous || start < low || end <= start || end > high) {
            return 0;
        }
        previous = end;
    }
    return 0;
}

void LineUnion(const int16_t* a, const int16_t* b, CLine& out)
{
    out.clear();
    size_t i = 0, j = 0;
    while (a[i] != Image::RLE_END || b[j] != Image::RLE_END) {
        if (b[j] == Image::RLE_END || (a[i] != Image::RLE_END && a[i] <= b[j])) {
            AppendRun(out, a[i], a[i + 1]);
            i += 2;
        } else {
            AppendRun(out, b[j], b[j + 1]);
            j += 2;
        }
    }
    Terminate(out);
}

void LineIntersection(const int16_t* a, const int16_t* b, CLine& out)
{
    out.clear();
    size_t i = 0, j = 0;
    while (a[i] != Image::RLE_END && b[j] != Image::RLE_END) {
        const int start = std::max(a[i], b[j]);
        const int end = std::min(a[i + 1], b[j + 1]);
        AppendRun(out, start, end);
        if (a[i + 1] < b[j + 1]) {
            i += 2;
        } else {
            j += 2;
        }
    }
    Terminate(out);
}

void LineSubtraction(const int16_t* a, const int16_t* b, CLine& out)
{
    out.clear();
    size_t j = 0;
    for (size_t i = 0; a[i] != Image::RLE_END; i += 2) {
        int start = a[i];
        const int end = a[i + 1];
        while (b[j] != Image::RLE_END && b[j + 1] <= start) {
            j += 2;
        }
        size_t k = j;
        while (start < end && b[k] != Image::RLE_END && b[k] < end) {
            AppendRun(out, start, b[k]);
            start = std::max(start, static_cast<int>(b[k + 1]));
            k += 2;
        }
        AppendRun(out, start, end);
    }
    Terminate(out);
}

void LineClip(const int16_t* a, int x0, int x1, CLine& out)
{
    out.clear();
    for (size_t i = 0; a[i] != Image::RLE_END; i += 2) {
        AppendRun(out, std::max<int>(a[i], x0), std::min<int>(a[i + 1], x1));
    }
    Terminate(out);
}

int LineArea(const int16_t* line)
{
    int area = 0;
    for (size_t i = 0; line[i] != Image::RLE_END; i += 2) {
        area += line[i + 1] - line[i];
    }
    return area;
}

bool SameLine(const int16_t* a, const int16_t* b)
{
    const size_t n = LineLength(a);
    return n == LineLength(b) && std::memcmp(a, b, n * sizeof(int16_t)) == 0;
}

void ExpandLineToBytes(const int16_t* line, int width, uint8_t* bytes)
{
    std::memset(bytes, 0, static_cast<size_t>(std::max(width, 0)));
    for (size_t i = 0; line[i] != Image::RLE_END; i += 2) {
        const int start = std::max<int>(line[i], 0);
        const int end = std::min<int>(line[i + 1], width);
        if (start < end) {
            std::memset(bytes + start, 1, static_cast<size_t>(end - start));
        }
    }
}

void EncodeBytesToLine(const uint8_t* bytes, int width, CLine& out)
{
    out.clear();
    int x = 0;
    while (x < width) {
        while (x < width && bytes[x] == 0) {
            ++x;
        }
        const int start = x;
        while (x < width && bytes[x] != 0) {
            ++x;
        }
        if (start < x) {
            out.push_back(static_cast<int16_t>(start));
            out.push_back(static_cast<int16_t>(x));
        }
    }
    Terminate(out);
}

} // namespace Gesso
