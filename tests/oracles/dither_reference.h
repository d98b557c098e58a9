// References of the two dithering methods written from their rules, shared by the routine and the
// transformer tests: the 18 Bayer matrices, ordered dithering replaying the random draws, error diffusion.
#pragma once
#include <vector>
#include <crt/crt.h>
#include "support/testsupport.h"

namespace DitherReference {

typedef std::vector<std::vector<int>> CMatrix;

inline const CMatrix& BaseMatrix()
{
    static const CMatrix base = {
        { 2, 130, 34, 162, 10, 138, 42, 170 },
        { 194, 66, 226, 98, 202, 74, 234, 106 },
        { 50, 178, 18, 146, 58, 186, 26, 154 },
        { 242, 114, 210, 82, 250, 122, 218, 90 },
        { 14, 142, 46, 174, 6, 134, 38, 166 },
        { 206, 78, 238, 110, 198, 70, 230, 102 },
        { 62, 190, 30, 158, 54, 182, 22, 150 },
        { 254, 126, 222, 94, 246, 118, 214, 86 },
    };
    return base;
}

template <class F> inline CMatrix Form(F entry)
{
    CMatrix m(8, std::vector<int>(8));
    for (int r = 0; r < 8; ++r) {
        for (int c = 0; c < 8; ++c) {
            m[r][c] = entry(r, c);
        }
    }
    return m;
}

// The 18 matrices by index: each form followed by its inverse.
inline std::vector<CMatrix> ReferenceMatrices()
{
    const CMatrix& b = BaseMatrix();
    const CMatrix h = Form([&](int r, int c) { return b[r][7 - c]; });
    const CMatrix v = Form([&](int r, int c) { return b[7 - r][c]; });
    const CMatrix t = Form([&](int r, int c) { return b[c][r]; });
    const CMatrix quarter = Form([&](int r, int c) { return b[7 - c][r]; });
    const CMatrix half = Form([&](int r, int c) { return b[7 - r][7 - c]; });
    std::vector<CMatrix> table;
    for (const CMatrix* m : { &b, &h, &h, &quarter, &t, &t, &half, &v, &v }) {
        table.push_back(*m);
        table.push_back(Form([&](int r, int c) { return 255 - (*m)[r][c]; }));
    }
    return table;
}

// Pixel (x, y): v = (e(x, y - 1) + e(x + 1, y - 1) + 2 e(x - 1, y)) / 4 + p, errors outside the image 0,
// black (1) below 128 with error v, else white with error v - 255.
inline TestSupport::CPixels DiffusedReference(int width, int height, const std::vector<uint8_t>& brightness)
{
    TestSupport::CPixels out = TestSupport::MakePixels(Image::C_BW, width, height);
    std::vector<std::vector<int>> e(height, std::vector<int>(width, 0));
    auto at = [&](int x, int y) { return x < 0 || y < 0 || x >= width ? 0 : e[y][x]; };
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            const int v = (at(x, y - 1) + at(x + 1, y - 1) + 2 * at(x - 1, y)) / 4 + brightness[y * width + x];
            out.At(x, y) = v < 128 ? 1 : 0;
            e[y][x] = v < 128 ? v : v - 255;
        }
    }
    return out;
}

// Draws as the dithering does, from the generator as it stands: one rand() % 18 per cell column at the
// start of each band.
inline TestSupport::CPixels BayerReference(int width, int height, const std::vector<uint8_t>& brightness)
{
    const std::vector<CMatrix> table = ReferenceMatrices();
    TestSupport::CPixels out = TestSupport::MakePixels(Image::C_BW, width, height);
    std::vector<int> chosen((width + 7) / 8);
    for (int y = 0; y < height; ++y) {
        if (y % 8 == 0) {
            for (int& m : chosen) {
                m = crt_rand() % 18;
            }
        }
        for (int x = 0; x < width; ++x) {
            out.At(x, y) = brightness[y * width + x] <= table[chosen[x / 8]][y % 8][x % 8] ? 1 : 0;
        }
    }
    return out;
}

} // namespace DitherReference
