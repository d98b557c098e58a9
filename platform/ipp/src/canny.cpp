// Canny edges from 16-bit derivatives: non-maximum suppression along the gradient, then 8-connected
// hysteresis from the strong survivors, iterative over an explicit stack held in the caller's buffer.
#include <climits>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include "stubstate.h"

using namespace IppStub;

namespace {

// tan(22.5°) and tan(67.5°).
const double kTanLow = 0.41421356237309503;
const double kTanHigh = 2.414213562373095;

enum TState : uint8_t { S_Suppressed = 0, S_Survivor = 1, S_Edge = 2 };

// An int32 magnitude, an int32 stack entry and a state byte per pixel, and slack for alignment.
int64_t CannyBufferBytes(IppiSize roi)
{
    return 9 * static_cast<int64_t>(roi.width) * roi.height + 64;
}

inline const Ipp16s* Row(const Ipp16s* base, int step, int y)
{
    return reinterpret_cast<const Ipp16s*>(reinterpret_cast<const Ipp8u*>(base) + static_cast<ptrdiff_t>(y) * step);
}

void Magnitudes(const Ipp16s* dx, int dxStep, const Ipp16s* dy, int dyStep, IppiSize roi, int32_t* mag)
{
    for (int y = 0; y < roi.height; y++) {
        const Ipp16s* gx = Row(dx, dxStep, y);
        const Ipp16s* gy = Row(dy, dyStep, y);
        int32_t* m = mag + static_cast<ptrdiff_t>(y) * roi.width;
        for (int x = 0; x < roi.width; x++) {
            m[x] = std::abs(static_cast<int32_t>(gx[x])) + std::abs(static_cast<int32_t>(gy[x]));
        }
    }
}

void Suppress(const Ipp16s* dx, int dxStep, const Ipp16s* dy, int dyStep, IppiSize roi, double low,
    const int32_t* mag, uint8_t* state)
{
    const int w = roi.width;
    const int h = roi.height;
    // Neighbours outside the image count as 0.
    auto at = [&](int x, int y) -> int32_t {
        return (x < 0 || y < 0 || x >= w || y >= h) ? 0 : mag[static_cast<ptrdiff_t>(y) * w + x];
    };
    for (int y = 0; y < h; y++) {
        const Ipp16s* gx = Row(dx, dxStep, y);
        const Ipp16s* gy = Row(dy, dyStep, y);
        for (int x = 0; x < w; x++) {
            const ptrdiff_t i = static_cast<ptrdiff_t>(y) * w + x;
            const int32_t m = mag[i];
            state[i] = S_Suppressed;
            if (!(m > low)) {
                continue;
            }
            const int ix = gx[x];
            const int iy = gy[x];
            const double ax = std::abs(ix);
            const double ay = std::abs(iy);
            int32_t a;
            int32_t b;
            if (ay <= kTanLow * ax) {
                a = at(x - 1, y);
                b = at(x + 1, y);
            } else if (ay >= kTanHigh * ax) {
                a = at(x, y - 1);
                b = at(x, y + 1);
            } else if ((ix > 0) == (iy > 0)) {
                a = at(x - 1, y - 1);
                b = at(x + 1, y + 1);
            } else {
                a = at(x + 1, y - 1);
                b = at(x - 1, y + 1);
            }
            // Strict on one side only, so that one pixel of a plateau pair survives.
            if (m > a && m >= b) {
                state[i] = S_Survivor;
            }
        }
    }
}

void Hysteresis(IppiSize roi, double high, const int32_t* mag, uint8_t* state, int32_t* stack)
{
    const int w = roi.width;
    const int h = roi.height;
    const int64_t count = static_cast<int64_t>(w) * h;
    for (int64_t seed = 0; seed < count; seed++) {
        if (state[seed] != S_Survivor || !(mag[seed] > high)) {
            continue;
        }
        // A pixel is marked when pushed, so the stack never holds more than every pixel once.
        int top = 0;
        state[seed] = S_Edge;
        stack[top++] = static_cast<int32_t>(seed);
        while (top > 0) {
            const int32_t p = stack[--top];
            const int px = p % w;
            const int py = p / w;
            for (int ny = py - 1; ny <= py + 1; ny++) {
                if (ny < 0 || ny >= h) {
                    continue;
                }
                for (int nx = px - 1; nx <= px + 1; nx++) {
                    if (nx < 0 || nx >= w) {
                        continue;
                    }
                    const int32_t n = ny * w + nx;
                    if (state[n] == S_Survivor) {
                        state[n] = S_Edge;
                        stack[top++] = n;
                    }
                }
            }
        }
    }
}

} // namespace

extern "C" {

IppStatus ippiCannyGetSize(IppiSize roi, int* size)
{
    IppStatus forced = Enter(F_CannyGetSize);
    if (forced < 0) {
        return forced;
    }
    if (size == nullptr) {
        return ippStsNullPtrErr;
    }
    if (roi.width <= 0 || roi.height <= 0) {
        return ippStsSizeErr;
    }
    const int64_t bytes = CannyBufferBytes(roi);
    if (bytes > INT_MAX) {
        return ippStsSizeErr;
    }
    *size = static_cast<int>(bytes);
    return forced;
}

IppStatus ippiCanny_16s8u_C1R(Ipp16s* dx, int dxStep, Ipp16s* dy, int dyStep, Ipp8u* edges, int edgeStep,
    IppiSize roi, Ipp32f low, Ipp32f high, Ipp8u* buffer)
{
    IppStatus forced = Enter(F_Canny);
    if (forced < 0) {
        return forced;
    }
    if (dx == nullptr || dy == nullptr || edges == nullptr || buffer == nullptr) {
        return ippStsNullPtrErr;
    }
    if (roi.width <= 0 || roi.height <= 0 || CannyBufferBytes(roi) > INT_MAX) {
        return ippStsSizeErr;
    }
    if (dxStep / 2 < roi.width || dxStep % 2 != 0 || dyStep / 2 < roi.width || dyStep % 2 != 0
        || edgeStep < roi.width) {
        return ippStsStepErr;
    }
    if (!(low >= 0.0f) || !(low <= high)) {
        return ippStsBadArgErr;
    }
    const size_t pixels = static_cast<size_t>(roi.width) * roi.height;
    uint8_t* base = buffer + ((4 - reinterpret_cast<uintptr_t>(buffer) % 4) % 4);
    int32_t* mag = reinterpret_cast<int32_t*>(base);
    int32_t* stack = mag + pixels;
    uint8_t* state = reinterpret_cast<uint8_t*>(stack + pixels);

    Magnitudes(dx, dxStep, dy, dyStep, roi, mag);
    Suppress(dx, dxStep, dy, dyStep, roi, low, mag, state);
    Hysteresis(roi, high, mag, state, stack);
    for (int y = 0; y < roi.height; y++) {
        Ipp8u* e = edges + static_cast<ptrdiff_t>(y) * edgeStep;
        const uint8_t* s = state + static_cast<ptrdiff_t>(y) * roi.width;
        for (int x = 0; x < roi.width; x++) {
            e[x] = s[x] == S_Edge ? 255 : 0;
        }
    }
    return forced;
}

} // extern "C"
