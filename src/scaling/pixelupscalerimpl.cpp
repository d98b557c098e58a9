// The edge-directed enlargement. The corner rules are written for the bottom-right corner; the other corners
// read the source and the block through the same offsets turned by quarter turns, in the order bottom-right,
// top-right, top-left, bottom-left, each seeing what the earlier ones changed.
#include "pixelupscalerimpl.h"
#include <cstdlib>
#include <cstring>
#include "ipixelupscalerparams.h"

namespace Image {

namespace {

// A quarter-turned frame: offset (dx, dy) of the rule is (a·dx + b·dy, c·dx + d·dy) in the image.
struct CTurn {
    int a, b, c, d;
};
// Bottom-right: as written; top-right: (dy, -dx); top-left: (-dx, -dy); bottom-left: (-dy, dx).
const CTurn Corners[4] = {{1, 0, 0, 1}, {0, 1, -1, 0}, {-1, 0, 0, -1}, {0, -1, 1, 0}};

struct CCorner {
    const uint8_t* const* Rows; // source rows y - 2 .. y + 2
    int X;
    CTurn Turn;
    uint8_t* const* Block; // the block's result rows, from its first column
    int Factor;

    int P(int dx, int dy) const
    {
        return Rows[2 + Turn.c * dx + Turn.d * dy][X + Turn.a * dx + Turn.b * dy];
    }
    // A block pixel named in the bottom-right frame, turned about the block's centre (doubled coordinates).
    uint8_t& Q(int bx, int by) const
    {
        const int u = 2 * bx - (Factor - 1), v = 2 * by - (Factor - 1);
        const int tx = Turn.a * u + Turn.b * v, ty = Turn.c * u + Turn.d * v;
        return Block[(ty + Factor - 1) / 2][(tx + Factor - 1) / 2];
    }
};

inline int D(int a, int b) { return std::abs(a - b); }

void ApplyCorner(const CCorner& k)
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

} // namespace

void UpscaleRow(const uint8_t* const rows[5], int width, int factor, uint8_t* const* out)
{
    const uint8_t* row = rows[2];
    for (int x = 0; x < width; ++x) {
        const uint8_t p = row[x];
        for (int j = 0; j < factor; ++j) {
            std::memset(out[j] + factor * x, p, static_cast<size_t>(factor));
        }
        if (x < 2 || x > width - 3) {
            continue;
        }
        // Along a flat area every corner stops at its first step.
        if (row[x - 1] == p && row[x + 1] == p && rows[1][x] == p && rows[3][x] == p) {
            continue;
        }
        uint8_t* block[3];
        for (int j = 0; j < factor; ++j) {
            block[j] = out[j] + factor * x;
        }
        for (const CTurn& turn : Corners) {
            ApplyCorner(CCorner{rows, x, turn, block, factor});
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
