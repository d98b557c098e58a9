// The additive Gaussian noise fetchers and their generator.
#include "additivegaussnoiseimpl.h"
#include <algorithm>
#include <cmath>
#include <crt/crt.h>

namespace Image {

namespace {

// The second value of the last pair, per thread.
thread_local double spare = 0.0;
thread_local bool spareWaiting = false;

const char* const file = "additivegaussnoiseimpl";

inline uint8_t Clamped(int v) { return static_cast<uint8_t>(std::min(255, std::max(0, v))); }

inline void AddNoise(CGrayColor in, CGrayColor& out, int n) { out.Value = Clamped(in.Value + n); }

// One draw a pixel, a third of it (toward zero) to each channel.
inline void AddNoise(const CRGBColor& in, CRGBColor& out, int n)
{
    const int q = n / 3;
    out.Blue = Clamped(in.Blue + q);
    out.Green = Clamped(in.Green + q);
    out.Red = Clamped(in.Red + q);
}

} // namespace

double DrawGaussian()
{
    if (spareWaiting) {
        spareWaiting = false;
        return spare;
    }
    // u in 1 .. 32768 over 32769, never 0; the angle's draw is the second.
    const double u = crt_rand() + 1;
    const double r = std::sqrt(-2.0 * std::log(u * 3.0516646830846227e-05));
    const double theta = crt_rand() * 0.00019175345033660654;
    spare = r * std::sin(theta);
    spareWaiting = true;
    return r * std::cos(theta);
}

int DrawNoise(double sigma, double mean)
{
    double v = DrawGaussian() * sigma + mean;
    // Beyond +-1024 every pixel saturates anyway; the limit keeps the conversion defined, and NaN adds nothing.
    if (std::isnan(v)) {
        return 0;
    }
    v = std::min(1024.0, std::max(-1024.0, v));
    return static_cast<int>(v > 0 ? v + 0.5 : v - 0.5);
}

CAdditiveGaussNoiseImplBase::CAdditiveGaussNoiseImplBase(const IImage* image, const IAdditiveGaussNoiseParams* params) :
    CSimpleTransformationBase(CheckedSource(image, file, 56))
{
    if (params == nullptr) {
        LObj::GenerateInternalError(file, 56);
    }
    crt_srand(3);
    mean = params->GetMean();
    sigma = params->GetSigma();
}

template <class TColor>
CAdditiveGaussNoiseImpl<TColor>::CAdditiveGaussNoiseImpl(const IImage* image, const IAdditiveGaussNoiseParams* params) :
    CAdditiveGaussNoiseImplBase(image, params)
{
    if (image->GetColority() != CPixelTraits<TColor>::Colority) {
        LObj::GenerateInternalError(file, CPixelTraits<TColor>::Colority == C_Gray ? 77 : 114);
    }
    rowsPerStrip = CPixelTraits<TColor>::StripRows(width);
}

template <class TColor> void CAdditiveGaussNoiseImpl<TColor>::Fetch(int y, typename CPixelTraits<TColor>::Writer* writer)
{
    const int rowLine = CPixelTraits<TColor>::Colority == C_Gray ? 84 : 121;
    FetchStrip(y, writer, file, rowLine, [this](const TColor* in, TColor* out, int) {
        for (int x = 0; x < width; ++x) {
            AddNoise(in[x], out[x], DrawNoise(sigma, mean));
        }
    });
}

template class CAdditiveGaussNoiseImpl<CGrayColor>;
template class CAdditiveGaussNoiseImpl<CRGBColor>;

} // namespace Image
