// The edge-directed enlargement. The corner rules are written for the bottom-right corner; the other corners
// read the source and the block through the same offsets turned by quarter turns, in the order bottom-right,
// top-right, top-left, bottom-left, each seeing what the earlier ones changed.
#include "pixelupscalerimpl.h"
#include <emmintrin.h>
#include <cstdlib>
#include <cstring>
#include "ipixelupscalerparams.h"
#include "scaling/pixelupscalerlanes.h"

namespace Image {

namespace {

// A corner in a quarter-turned frame: offset (dx, dy) of the rule is (A·dx + B·dy, C·dx + D·dy) in the image.
// Bottom-right: as written; top-right: (dy, -dx); top-left: (-dx, -dy); bottom-left: (-dy, dx). The turn and
// the factor are template arguments, so that every offset is a constant.
template <int A, int B, int C, int D, int F> struct CCorner {
    static constexpr int Factor = F;
    const uint8_t* const* Rows; // source rows y - 2 .. y + 2
    int X;
    uint8_t* const* Block; // the block's result rows, from its first column

    int P(int dx, int dy) const
    {
        return Rows[2 + C * dx + D * dy][X + A * dx + B * dy];
    }
    // A block pixel named in the bottom-right frame, turned about the block's centre (doubled coordinates).
    uint8_t& Q(int bx, int by) const
    {
        const int u = 2 * bx - (F - 1), v = 2 * by - (F - 1);
        const int tx = A * u + B * v, ty = C * u + D * v;
        return Block[(ty + F - 1) / 2][(tx + F - 1) / 2];
    }
};

inline int D(int a, int b) { return std::abs(a - b); }

template <class TCorner> void ApplyCorner(const TCorner& k)
{
    const int p = k.P(0, 0), right = k.P(1, 0), below = k.P(0, 1);
    if (p == below || p == right) {
        return;
    }
    const int e = D(k.P(1, 1), k.P(2, 0)) + D(k.P(1, 1), k.P(0, 2)) + 4 * D(below, right) + D(p, k.P(1, -1)) + D(p, k.P(-1, 1));
    const int i = D(right, k.P(2, 1)) + D(right, k.P(0, -1)) + D(below, k.P(1, 2)) + D(below, k.P(-1, 0)) + 4 * D(p, k.P(1, 1));
    const int v = D(p, right) <= D(p, below) ? right : below;
    const bool accepted = (right != k.P(0, -1) && below != k.P(-1, 0))
        || (p == k.P(1, 1) && right != k.P(2, 1) && below != k.P(1, 2)) || p == k.P(-1, 1) || p == k.P(1, -1);
    const int ke = D(right, k.P(-1, 1)), ki = D(below, k.P(1, -1));
    const bool gL = p != k.P(-1, 1) && k.P(-1, 0) != k.P(-1, 1);
    const bool gU = p != k.P(1, -1) && k.P(0, -1) != k.P(1, -1);
    const int f = k.Factor;
    uint8_t& q = k.Q(f - 1, f - 1);
    const auto blend = [](int a, int wa, int b, int shift) { return static_cast<uint8_t>((wa * a + b) >> shift); };
    if (f == 2) {
        uint8_t& qu = k.Q(1, 0);
        uint8_t& ql = k.Q(0, 1);
        if (e < i && accepted) {
            const bool caseL = 2 * ke <= ki && gL, caseU = ke >= 2 * ki && gU;
            if (!caseL && !caseU) {
                q = blend(q, 1, v, 1);
            }
            if (caseL) {
                if (ke >= D(k.P(1, -1), k.P(2, 0))) {
                    q = blend(q, 3, v, 2);
                } else {
                    ql = blend(ql, 3, v, 2);
                    q = blend(q, 1, v, 1);
                }
            }
            if (caseU) {
                if (ki >= D(k.P(-1, 1), k.P(0, 2))) {
                    q = blend(q, 3, v, 2);
                } else {
                    qu = blend(qu, 3, v, 2);
                    q = blend(q, 1, v, 1);
                }
            }
        } else {
            q = blend(q, 3, v, 2);
        }
        return;
    }
    uint8_t& qu = k.Q(2, 1);
    uint8_t& quu = k.Q(2, 0);
    uint8_t& ql = k.Q(1, 2);
    uint8_t& qll = k.Q(0, 2);
    if (e < i && accepted) {
        if (2 * ke <= ki && ke >= 2 * ki && gL && gU) {
            ql = blend(ql, 3, v, 2);
            qll = blend(qll, 7, v, 3);
            qu = ql;
            quu = qll;
            q = blend(q, 1, v, 1);
        } else if (2 * ke < ki && gL) {
            ql = blend(v, 3, ql, 2);
            qu = blend(qu, 3, v, 2);
            qll = blend(qll, 3, v, 2);
            q = static_cast<uint8_t>(v);
        } else if (ke > 2 * ki && gU) {
            qu = blend(v, 3, qu, 2);
            ql = blend(ql, 3, v, 2);
            quu = blend(quu, 3, v, 2);
            q = static_cast<uint8_t>(v);
        } else {
            q = blend(v, 3, q, 2);
            qu = blend(qu, 7, v, 3);
            ql = blend(ql, 7, v, 3);
        }
    } else if (e <= i) {
        q = blend(q, 1, v, 1);
    }
}

template <int F> void ApplyCorners(const uint8_t* const rows[5], int x, uint8_t* const* block)
{
    ApplyCorner(CCorner<1, 0, 0, 1, F>{rows, x, block});
    ApplyCorner(CCorner<0, 1, -1, 0, F>{rows, x, block});
    ApplyCorner(CCorner<-1, 0, 0, -1, F>{rows, x, block});
    ApplyCorner(CCorner<0, -1, 1, 0, F>{rows, x, block});
}

// Every source pixel repeated factor times along the row; doubling sixteen pixels a step.
void RepeatPixels(const uint8_t* row, int width, int factor, uint8_t* out)
{
    int x = 0;
    if (factor == 2) {
        for (; x + 16 <= width; x += 16) {
            const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(row + x));
            _mm_storeu_si128(reinterpret_cast<__m128i*>(out + 2 * x), _mm_unpacklo_epi8(v, v));
            _mm_storeu_si128(reinterpret_cast<__m128i*>(out + 2 * x + 16), _mm_unpackhi_epi8(v, v));
        }
    }
    for (; x < width; ++x) {
        for (int i = 0; i < factor; ++i) {
            out[factor * x + i] = row[x];
        }
    }
}

} // namespace

// The plain blocks first: a corner changes only its own pixel's block.
void UpscaleRow(const uint8_t* const rows[5], int width, int factor, uint8_t* const* out)
{
    const uint8_t* row = rows[2];
    RepeatPixels(row, width, factor, out[0]);
    for (int j = 1; j < factor; ++j) {
        std::memcpy(out[j], out[0], static_cast<size_t>(factor) * width);
    }
    for (int x = UpscaleRowInLanes(rows, width, factor, out); x <= width - 3; ++x) {
        const uint8_t p = row[x];
        // Along a flat area every corner stops at its first step.
        if (row[x - 1] == p && row[x + 1] == p && rows[1][x] == p && rows[3][x] == p) {
            continue;
        }
        uint8_t* block[3];
        for (int j = 0; j < factor; ++j) {
            block[j] = out[j] + factor * x;
        }
        if (factor == 2) {
            ApplyCorners<2>(rows, x, block);
        } else {
            ApplyCorners<3>(rows, x, block);
        }
    }
}

CPixelUpscalerImplBase::CPixelUpscalerImplBase(const IImage* image, const IPixelUpscalerParams* params) : sourceImage(image)
{
    if (image == nullptr) {
        LObj::GenerateInternalError("pixelupscalerimpl", 20);
        return;
    }
    if (params == nullptr) {
        LObj::GenerateInternalError("pixelupscalerimpl", 21);
        return;
    }
    mode = params->GetMode();
    if (mode != 1 && mode != 5) {
        LObj::GenerateInternalError("pixelupscalerimpl", 38);
        return;
    }
    if (image->GetColority() != C_Gray) {
        LObj::GenerateInternalError("pixelupscalerimpl", 49);
        return;
    }
    factor = mode == 1 ? 2 : 3;
    const LObj::CPtr<IImageInfo> info = image->GetImageInfo();
    sourceWidth = info->GetWidth();
    sourceHeight = info->GetHeight();
    resultWidth = sourceWidth * factor;
    resultHeight = sourceHeight * factor;
    stripRows = std::max(260000 / std::max(1, resultWidth), 5);
}

CPixelUpscalerImpl::CPixelUpscalerImpl(const IImage* image, const IPixelUpscalerParams* params)
    : CPixelUpscalerImplBase(image, params)
{
}

void CPixelUpscalerImpl::Fetch(int y, IGrayImageWriter* writer)
{
    if (y < 0 || y >= resultHeight) {
        LObj::GenerateInternalError("pixelupscalerimpl", 58);
        return;
    }
    const int sy0 = y / factor / stripRows * stripRows;
    const int end = std::min(sy0 + stripRows, sourceHeight);
    if (sy0 >= end) {
        LObj::GenerateInternalError("pixelupscalerimpl", 62);
        return;
    }
    if (mode != 1 && mode != 5) {
        LObj::GenerateInternalError("pixelupscalerimpl", 103);
        return;
    }
    CheckedPointer(writer);
    const LObj::CPtr<IGrayImageReader> reader = GetGrayReader(sourceImage.Ptr());
    // Each source row is taken once while it is inside the window; rows beyond the image repeat the border row.
    const int first = std::max(0, sy0 - 2), last = std::min(sourceHeight - 1, end + 1);
    std::vector<const uint8_t*> held(static_cast<size_t>(last - first + 1), nullptr);
    const auto row = [&](int sy) {
        const int clamped = std::min(std::max(sy, 0), sourceHeight - 1);
        const uint8_t*& slot = held[clamped - first];
        if (slot == nullptr) {
            slot = reinterpret_cast<const uint8_t*>(reader->GetLine(clamped));
        }
        return slot;
    };
    int released = first;
    for (int sy = sy0; sy < end; ++sy) {
        const uint8_t* window[5];
        for (int k = 0; k < 5; ++k) {
            window[k] = row(sy - 2 + k);
        }
        uint8_t* out[3];
        for (int j = 0; j < factor; ++j) {
            out[j] = reinterpret_cast<uint8_t*>(writer->GetLineBuffer(factor * sy + j));
        }
        UpscaleRow(window, sourceWidth, factor, out);
        for (int j = 0; j < factor; ++j) {
            writer->ReleaseLine(factor * sy + j);
        }
        // The row two above leaves the window.
        for (; released <= sy - 2 && released <= last; ++released) {
            if (held[released - first] != nullptr) {
                reader->ReleaseLine(released);
                held[released - first] = nullptr;
            }
        }
    }
    for (int sy = released; sy <= last; ++sy) {
        if (held[sy - first] != nullptr) {
            reader->ReleaseLine(sy);
        }
    }
}

} // namespace Image
