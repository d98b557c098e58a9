// Ordered dithering: the matrix table, the per-band draws and the thresholded rows.
#include "bayerdithering.h"
#include <atomic>
#include <cstring>
#include <vector>
#include <emmintrin.h>
#include <crt/crt.h>
#include "ditheringimage.h"

namespace Image {

namespace {

std::atomic<int> buildCount(0);

// 4 b + 2 for the 8 x 8 Bayer index matrix b: thresholds 2 ... 254, so brightness 0 is always black and
// 255 always white.
void BuildBaseMatrix(int32_t (&base)[BayerMatrixSize][BayerMatrixSize])
{
    // Each quadrant of the doubled matrix is 4 times the smaller one plus 0, 2 / 3, 1.
    static const int quadrant[2][2] = { { 0, 2 }, { 3, 1 } };
    int32_t index[BayerMatrixSize][BayerMatrixSize] = { { 0 } };
    for (int n = 1; n < BayerMatrixSize; n *= 2) {
        for (int r = 2 * n - 1; r >= 0; --r) {
            for (int c = 2 * n - 1; c >= 0; --c) {
                index[r][c] = 4 * index[r % n][c % n] + quadrant[r / n][c / n];
            }
        }
    }
    for (int r = 0; r < BayerMatrixSize; ++r) {
        for (int c = 0; c < BayerMatrixSize; ++c) {
            base[r][c] = 4 * index[r][c] + 2;
        }
    }
}

struct CBayerTable {
    CBayerTable()
    {
        ++buildCount;
        BuildBayerMatrices(Matrices);
    }
    TBayerMatrices Matrices;
};

} // namespace

void BuildBayerMatrices(TBayerMatrices& matrices)
{
    const int last = BayerMatrixSize - 1;
    int32_t b[BayerMatrixSize][BayerMatrixSize];
    BuildBaseMatrix(b);
    for (int r = 0; r < BayerMatrixSize; ++r) {
        for (int c = 0; c < BayerMatrixSize; ++c) {
            // In table order: B, H(B), H(B), R(B), T(B), T(B), R2(B), V(B), V(B), each at an even index.
            const int32_t forms[BayerMatrixCount / 2] = { b[r][c], b[r][last - c], b[r][last - c], b[last - c][r],
                b[c][r], b[c][r], b[last - r][last - c], b[last - r][c], b[last - r][c] };
            for (int k = 0; k < BayerMatrixCount / 2; ++k) {
                matrices[2 * k][r][c] = forms[k];
                matrices[2 * k + 1][r][c] = 255 - forms[k];
            }
        }
    }
}

const TBayerMatrices& GetBayerMatrices()
{
    // Built under the initialisation guard of the language, once, whichever thread comes first.
    static const CBayerTable table;
    return table.Matrices;
}

int GetBayerMatricesBuildCount()
{
    return buildCount.load();
}

void BayerRowMaskScalar(const uint8_t* brightness, const uint8_t* thresholds, uint8_t* mask, int width)
{
    for (int x = 0; x < width; ++x) {
        mask[x] = brightness[x] <= thresholds[x] ? 255 : 0;
    }
}

void BayerRowMask(const uint8_t* brightness, const uint8_t* thresholds, uint8_t* mask, int width)
{
    int x = 0;
    for (; x + 16 <= width; x += 16) {
        const __m128i p = _mm_loadu_si128(reinterpret_cast<const __m128i*>(brightness + x));
        const __m128i t = _mm_loadu_si128(reinterpret_cast<const __m128i*>(thresholds + x));
        // p <= t exactly where max(p, t) == t.
        _mm_storeu_si128(reinterpret_cast<__m128i*>(mask + x), _mm_cmpeq_epi8(_mm_max_epu8(p, t), t));
    }
    BayerRowMaskScalar(brightness + x, thresholds + x, mask + x, width - x);
}

void ApplyBayerDithering(LObj::CPtr<IImage>& result, const IImage* image, int targetResolution)
{
    if (image == nullptr) {
        LObj::GenerateInternalError("bayerdithering", 151);
        return;
    }
    const LObj::CPtr<IImage> brightness = CreateBrightnessImage(image, targetResolution, "bayerdithering", 162);
    if (brightness != nullptr) {
        result = CreateBayerDitheredImage(brightness.Ptr());
    }
}

LObj::CPtr<IImage> CreateBayerDitheredImage(const IImage* brightness)
{
    const TBayerMatrices& matrices = GetBayerMatrices();
    // The thresholds as bytes, so that a band's row of thresholds is put together by 8-byte copies.
    uint8_t table[BayerMatrixCount][BayerMatrixSize][BayerMatrixSize];
    for (int m = 0; m < BayerMatrixCount; ++m) {
        for (int r = 0; r < BayerMatrixSize; ++r) {
            for (int c = 0; c < BayerMatrixSize; ++c) {
                table[m][r][c] = static_cast<uint8_t>(matrices[m][r][c]);
            }
        }
    }
    const int width = CheckedPointer(brightness)->GetImageInfo()->GetWidth();
    const int cells = (width + BayerMatrixSize - 1) / BayerMatrixSize;
    std::vector<int> chosen(static_cast<size_t>(cells));
    // Room for whole cells, so the last cell's thresholds are copied whole.
    std::vector<uint8_t> thresholds(static_cast<size_t>(cells) * BayerMatrixSize);
    std::vector<uint8_t> mask(static_cast<size_t>(width));
    return CreateDitheredImage(brightness, [&](int y, const uint8_t* row, int16_t* out) {
        const int cellRow = y % BayerMatrixSize;
        if (cellRow == 0) {
            for (int cell = 0; cell < cells; ++cell) {
                chosen[cell] = crt_rand() % BayerMatrixCount;
            }
        }
        for (int cell = 0; cell < cells; ++cell) {
            std::memcpy(&thresholds[static_cast<size_t>(cell) * BayerMatrixSize], table[chosen[cell]][cellRow],
                BayerMatrixSize);
        }
        BayerRowMask(row, thresholds.data(), mask.data(), width);
        return EncodeBlackMask(mask.data(), out, width);
    });
}

} // namespace Image
