// The recursive Gabor engine: the magnitude of a gray image's response to a Gaussian envelope times a
// complex wave, by a third-order recursive Gaussian whose feedback is modulated by the wave, run along
// the rows and down the columns in complex doubles. The cost per pixel depends on neither sigma nor the
// wavelength; the whole result is computed inside Apply.
#pragma once
#include <emmintrin.h>
#include "tesselapi.h"

namespace Image {

// A plain value built for one call, at a 16-byte aligned address (its complex values are pairs of doubles).
struct alignas(16) CRecursiveGabor {
    // wavelength >= 0.001 and aspect > 0, else internal errors ("recursivegabor", 49 and 47, the aspect first);
    // an angle that is not finite is one too. A sigma below 0.01, or not a number, counts as 0.01.
    CRecursiveGabor(double wavelength, double angle, double sigma, double aspect);
    ~CRecursiveGabor() { ReleaseBuffer(); }
    CRecursiveGabor(const CRecursiveGabor&) = delete;
    CRecursiveGabor& operator=(const CRecursiveGabor&) = delete;

    // A new writable gray image of the source's info: |response| * 2 pi sigmaX sigmaY, rounded half away
    // from zero and limited to 0 .. 255. The image must be gray and at least 4 x 4.
    LObj::CPtr<IImage>& Apply(LObj::CPtr<IImage>& result, const IImage* image);
    // The same under the name the filtering transformer's older callers use.
    LObj::CPtr<IImage>& Filter(LObj::CPtr<IImage>& result, const IImage* image) { return Apply(result, image); }
    void ReleaseBuffer();

    double SigmaX;
    double SigmaY;
    // One complex (real, imaginary) per pixel, row after row; rows are 16-byte aligned.
    __m128d* Buffer = nullptr;
    int BufferWidth = 0;
    int BufferHeight = 0;
    __m128d One;
    __m128d By, Bx;
    __m128d Fy, Fx, Gy, Gx;
    __m128d Cx[3], ConjCx[3];
    __m128d Cy[3], ConjCy[3];
};

} // namespace Image
