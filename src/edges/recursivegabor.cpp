// The recursive Gabor engine. Complex values are (real, imaginary) pairs of doubles; a product is
// (ar * br - ai * bi, ar * bi + ai * br), the same bits in a vector register as written out.
#include "recursivegabor.h"
#include <cmath>
#include "toolset/objectmodel.h"

namespace Image {

namespace {

const double TwoPi = 6.283185307179586;

struct CGaussCoefficients {
    double B1, B2, B3, Gain;
};

// The third-order recursive Gaussian of one standard deviation: poles 1.1668 and 1.10783 +- 1.40586i.
CGaussCoefficients GaussCoefficients(double s)
{
    const double q = s >= 3.556 ? 0.9804 * (s - 3.556) + 2.5091 : (0.0561 * s + 0.5784) * s - 0.2568;
    const double scale = (q * q + 2.21566 * q + 3.2037296485000004) * (q + 1.1668);
    if (scale <= 0.0) {
        LObj::GenerateInternalError("recursivegabor", 27);
    }
    CGaussCoefficients c;
    c.B1 = -(3 * q * q + 6.76492 * q + 5.788961736500001) * q / scale;
    c.B2 = (3 * q + 3.38246) * q * q / scale;
    c.B3 = -q * q * q / scale;
    // 1 + B1 + B2 + B3 equals this root, so each pass amplifies a constant signal by 1 / root. Its
    // square undoes the causal and the anticausal pass together, and a constant comes out
    // unchanged.
    const double root = 3.7381117538698008 / scale;
    c.Gain = root * root;
    return c;
}

inline __m128d Complex(double re, double im) { return _mm_set_pd(im, re); }
inline double Re(__m128d z) { return _mm_cvtsd_f64(z); }
inline double Im(__m128d z) { return _mm_cvtsd_f64(_mm_unpackhi_pd(z, z)); }
inline __m128d Conj(__m128d z) { return Complex(Re(z), -Im(z)); }

// a * b with a given as (ar, ar) and (-ai, ai).
struct CFactor {
    __m128d Real;
    __m128d Imaginary;
    CFactor() = default;
    explicit CFactor(__m128d a) : Real(_mm_set1_pd(Re(a))), Imaginary(Complex(-Im(a), Im(a))) {}
};

inline __m128d Multiply(const CFactor& a, __m128d b)
{
    // With a = 1 + 2i and b = 3 + 4i: (1, 1) * (3, 4) = (3, 4), (-2, 2) * (4, 3) = (-8, 6), and
    // the sum is (-5, 10).
    return _mm_add_pd(_mm_mul_pd(a.Real, b), _mm_mul_pd(a.Imaginary, _mm_shuffle_pd(b, b, 1)));
}

// 1 / z as conj(z) / |z|^2.
inline __m128d Reciprocal(__m128d z)
{
    const double d = Re(z) * Re(z) + Im(z) * Im(z);
    return Complex(Re(z) / d, -Im(z) / d);
}

// The coefficients of one direction.
struct CDirection {
    CFactor C[3];
    CFactor Conj[3];
    CFactor Start;
    CFactor End;
    __m128d Gain;
};

// Expands the plain complex coefficients into factors. start opens the causal pass and end the
// anticausal one; end already contains the gain, which the loops otherwise apply separately.
CDirection Direction(const __m128d c[3], const __m128d conj[3], __m128d start, __m128d end, __m128d gain)
{
    CDirection d;
    for (int k = 0; k < 3; ++k) {
        d.C[k] = CFactor(c[k]);
        d.Conj[k] = CFactor(conj[k]);
    }
    d.Start = CFactor(start);
    d.End = CFactor(end);
    // Only the real part of the gain enters.
    d.Gain = _mm_set1_pd(Re(gain));
    return d;
}

// One signal of n >= 4 complex values at stride step, in place: causal then anticausal.
inline void FilterSignal(const CDirection& d, __m128d* u, int n, int step)
{
    // Starts as if the first value had gone on forever before the signal: a constant u settles at
    // v = u / (1 + sum of C), and Start is that reciprocal. The first three outputs share this
    // value, so the inputs u[1] and u[2] do not enter.
    __m128d v0 = Multiply(d.Start, u[0]);
    __m128d v1 = v0;
    __m128d v2 = v0;
    u[0] = u[step] = u[2 * step] = v0;
    for (int i = 3; i < n; ++i) {
        const __m128d feedback = _mm_add_pd(_mm_add_pd(Multiply(d.C[0], v0), Multiply(d.C[1], v1)), Multiply(d.C[2], v2));
        v2 = v1;
        v1 = v0;
        // The inputs ahead of i are still untouched and the outputs behind it live in v0 to v2,
        // which is why the pass can work in place.
        v0 = _mm_sub_pd(u[i * step], feedback);
        u[i * step] = v0;
    }
    // The same settling at the far end, now on the causal output: w = gain * v / (1 + sum of the
    // conjugates).
    __m128d w0 = Multiply(d.End, u[(n - 1) * step]);
    __m128d w1 = w0;
    __m128d w2 = w0;
    u[(n - 1) * step] = u[(n - 2) * step] = u[(n - 3) * step] = w0;
    for (int i = n - 4; i >= 0; --i) {
        const __m128d feedback =
            _mm_add_pd(_mm_add_pd(Multiply(d.Conj[0], w0), Multiply(d.Conj[1], w1)), Multiply(d.Conj[2], w2));
        w2 = w1;
        w1 = w0;
        // The gain enters here and not in the causal pass, so it is applied once per direction.
        w0 = _mm_sub_pd(_mm_mul_pd(d.Gain, u[i * step]), feedback);
        u[i * step] = w0;
    }
}

// The columns, one row after another with all its columns at once.
void FilterColumns(const CDirection& d, __m128d* buffer, int width, int height)
{
    // Same recursion as FilterSignal, with whole rows in place of single values. Walking along
    // rows keeps memory access sequential, and the three previous outputs are read back from the
    // buffer itself. Needs at least 3 rows, since the first and last three are written directly.
    const auto row = [&](int y) { return buffer + static_cast<size_t>(y) * width; };
    for (int x = 0; x < width; ++x) {
        // Taken before the assignment below overwrites row 0, from which it is computed.
        const __m128d v = Multiply(d.Start, row(0)[x]);
        row(0)[x] = row(1)[x] = row(2)[x] = v;
    }
    for (int y = 3; y < height; ++y) {
        __m128d* out = row(y);
        const __m128d* a = row(y - 1);
        const __m128d* b = row(y - 2);
        const __m128d* c = row(y - 3);
        for (int x = 0; x < width; ++x) {
            const __m128d feedback =
                _mm_add_pd(_mm_add_pd(Multiply(d.C[0], a[x]), Multiply(d.C[1], b[x])), Multiply(d.C[2], c[x]));
            out[x] = _mm_sub_pd(out[x], feedback);
        }
    }
    for (int x = 0; x < width; ++x) {
        const __m128d w = Multiply(d.End, row(height - 1)[x]);
        row(height - 1)[x] = row(height - 2)[x] = row(height - 3)[x] = w;
    }
    // Must run upwards after the causal pass is complete, because every row needs the three
    // finished rows below it.
    for (int y = height - 4; y >= 0; --y) {
        __m128d* out = row(y);
        const __m128d* a = row(y + 1);
        const __m128d* b = row(y + 2);
        const __m128d* c = row(y + 3);
        for (int x = 0; x < width; ++x) {
            const __m128d feedback = _mm_add_pd(
                _mm_add_pd(Multiply(d.Conj[0], a[x]), Multiply(d.Conj[1], b[x])), Multiply(d.Conj[2], c[x]));
            out[x] = _mm_sub_pd(_mm_mul_pd(d.Gain, out[x]), feedback);
        }
    }
}

// Rounded half away from zero and limited in double, so that no conversion sees a value out of range;
// a value that is not a number gives 0.
inline uint8_t OutputByte(double value)
{
    // 254.4 becomes 254.9 and is cut to 254, while 254.5 reaches 255. Anything below 0.5 stays
    // under 1 and gives 0.
    const double r = value + 0.5;
    if (r >= 255.0) {
        return 255;
    }
    return r >= 1.0 ? static_cast<uint8_t>(r) : 0;
}

} // namespace

CRecursiveGabor::CRecursiveGabor(double wavelength, double angle, double sigma, double aspect)
{
    // Written so that a comparison with a value that is not a number falls to 0.01.
    SigmaX = sigma >= 0.01 ? sigma : 0.01;
    if (!(aspect > 0.0)) {
        LObj::GenerateInternalError("recursivegabor", 47);
    }
    // Divides the sigma as given, not the limited one: sigma 0.005 with aspect 0.1 gives 0.01
    // along x but 0.05 along y. Aspect is checked first because it is the divisor.
    const double second = sigma / aspect;
    SigmaY = second >= 0.01 ? second : 0.01;
    if (!(wavelength >= 0.001)) {
        LObj::GenerateInternalError("recursivegabor", 49);
    }
    // Its cosine and sine would not be numbers.
    if (!std::isfinite(angle)) {
        LObj::GenerateInternalError("recursivegabor", 53);
    }
    // Radians per pixel, split by the angle into a row part and a column part. Wavelength 4 at
    // angle 0 gives a quarter turn per pixel along the rows and none down the columns.
    const double omega = TwoPi / wavelength;
    const double alongRows = omega * std::cos(angle);
    const double downColumns = omega * std::sin(angle);
    const CGaussCoefficients gx = GaussCoefficients(SigmaX);
    const CGaussCoefficients gy = GaussCoefficients(SigmaY);
    const double bx[3] = { gx.B1, gx.B2, gx.B3 };
    const double by[3] = { gy.B1, gy.B2, gy.B3 };
    __m128d sumX = Complex(1.0, 0.0), sumY = sumX, sumConjX = sumX, sumConjY = sumX;
    for (int k = 0; k < 3; ++k) {
        const double px = (k + 1) * alongRows;
        const double py = (k + 1) * downColumns;
        // Turning the k-th feedback term by k steps of the wave makes the Gaussian recursion
        // respond with Gaussian times wave. For a quarter turn per pixel the three terms become i
        // * B1, -B2 and -i * B3. The anticausal pass runs the other way and so takes the
        // conjugates.
        Cx[k] = Complex(bx[k] * std::cos(px), bx[k] * std::sin(px));
        Cy[k] = Complex(by[k] * std::cos(py), by[k] * std::sin(py));
        ConjCx[k] = Conj(Cx[k]);
        ConjCy[k] = Conj(Cy[k]);
        sumX = _mm_add_pd(sumX, Cx[k]);
        sumY = _mm_add_pd(sumY, Cy[k]);
        sumConjX = _mm_add_pd(sumConjX, ConjCx[k]);
        sumConjY = _mm_add_pd(sumConjY, ConjCy[k]);
    }
    One = Complex(1.0, 0.0);
    Bx = Complex(gx.Gain, 0.0);
    By = Complex(gy.Gain, 0.0);
    // Start values for a constant signal, as FilterSignal and FilterColumns use them; Gx and Gy
    // are their anticausal counterparts with the gain included.
    Fx = Reciprocal(sumX);
    Fy = Reciprocal(sumY);
    Gx = _mm_mul_pd(_mm_set1_pd(gx.Gain), Reciprocal(sumConjX));
    Gy = _mm_mul_pd(_mm_set1_pd(gy.Gain), Reciprocal(sumConjY));
}

void CRecursiveGabor::ReleaseBuffer()
{
    // Also runs with a null Buffer, on the first Apply and in the destructor after an explicit
    // release. Clearing the pointer keeps a block from being freed twice.
    LObj::doFree(Buffer);
    Buffer = nullptr;
    BufferWidth = BufferHeight = 0;
}

LObj::CPtr<IImage>& CRecursiveGabor::Apply(LObj::CPtr<IImage>& result, const IImage* image)
{
    if (image == nullptr) {
        LObj::GenerateInternalError("recursivegabor", 141);
    }
    if (image->GetColority() != C_Gray) {
        LObj::GenerateInternalError("recursivegabor", 142);
    }
    const LObj::CPtr<IImageInfo> info = image->GetImageInfo();
    const int width = CheckedPointer(info.Ptr())->GetWidth();
    const int height = info->GetHeight();
    if (width < 4 || height < 4) {
        LObj::GenerateInternalError("recursivegabor", 144);
    }
    const LObj::CPtr<IImageServices> services = CreateObject<IImageServices>(L"Image.ImageServices");
    LObj::CPtr<IImage> target = services->CreateWritableGrayImage(info.Ptr(), 4);
    // Drops the buffer of an earlier Apply, so one engine can process images of different sizes in
    // turn.
    ReleaseBuffer();
    const size_t pixels = static_cast<size_t>(width) * height;
    // The framework's blocks are 16-byte aligned, and so is every row of complex values.
    Buffer = static_cast<__m128d*>(LObj::doAlloc(pixels * sizeof(__m128d)));
    BufferWidth = width;
    BufferHeight = height;

    const CDirection rows = Direction(Cx, ConjCx, Fx, Gx, Bx);
    const CDirection columns = Direction(Cy, ConjCy, Fy, Gy, By);
    {
        const LObj::CPtr<IGrayImageReader> reader = GetGrayReader(image);
        // Each row is filtered as soon as it is read, since rows do not depend on each other. The
        // columns have to wait until all rows are done.
        for (int y = 0; y < height; ++y) {
            const uint8_t* ink = reinterpret_cast<const uint8_t*>(reader->GetLine(y));
            __m128d* u = Buffer + static_cast<size_t>(y) * width;
            // Brightness enters as the real part.
            for (int x = 0; x < width; ++x) {
                u[x] = Complex(255.0 - ink[x], 0.0);
            }
            reader->ReleaseLine(y);
            FilterSignal(rows, u, width, 1);
        }
    }
    FilterColumns(columns, Buffer, width, height);
    // The recursion has unit sum; this factor restores an envelope with peak 1. Both sigmas at 1
    // give 6.283, both at 0.01 about 0.000628.
    const double scale = TwoPi * SigmaX * SigmaY;
    const LObj::CPtr<IGrayImageWriter> writer = GetGrayWriter(target.Ptr());
    for (int y = 0; y < height; ++y) {
        uint8_t* out = reinterpret_cast<uint8_t*>(writer->GetLineBuffer(y));
        const __m128d* w = Buffer + static_cast<size_t>(y) * width;
        for (int x = 0; x < width; ++x) {
            // Squares both parts at once; a response of 3 + 4i has modulus 5.
            const __m128d squares = _mm_mul_pd(w[x], w[x]);
            const double modulus = std::sqrt(Re(squares) + Im(squares));
            out[x] = OutputByte(modulus * scale);
        }
        writer->ReleaseLine(y);
    }
    result = target;
    return result;
}

} // namespace Image
