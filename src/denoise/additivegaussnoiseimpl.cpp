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

// A draw takes one of 32768 values, so the radius of the first draw and the cosine and sine of the second are
// looked up: the same doubles the library's log, sqrt, cos and sin give, each computed once per process.
struct CBoxMullerTables {
    double Radius[CRT_RAND_MAX + 1];
    double Cosine[CRT_RAND_MAX + 1];
    double Sine[CRT_RAND_MAX + 1];

    CBoxMullerTables()
    {
        for (int k = 0; k <= CRT_RAND_MAX; ++k) {
            // u = k + 1 in 1 .. 32768, over 32769: never 0.
            Radius[k] = std::sqrt(-2.0 * std::log((k + 1) * 3.0516646830846227e-05));
            const double theta = k * 0.00019175345033660654;
            Cosine[k] = std::cos(theta);
            Sine[k] = std::sin(theta);
        }
    }
};

const CBoxMullerTables& Tables()
{
    static const CBoxMullerTables tables;
    return tables;
}

// The thread's spare, held in locals for the draws of one strip and given back after them.
class CNormalDraws {
public:
    CNormalDraws() : tables(Tables()), value(spare), waiting(spareWaiting) {}
    ~CNormalDraws()
    {
        spare = value;
        spareWaiting = waiting;
    }
    CNormalDraws(const CNormalDraws&) = delete;
    CNormalDraws& operator=(const CNormalDraws&) = delete;

    double Draw()
    {
        if (waiting) {
            waiting = false;
            return value;
        }
        // The radius's draw comes first, the angle's second.
        const double r = tables.Radius[crt_rand()];
        const int angle = crt_rand();
        value = r * tables.Sine[angle];
        waiting = true;
        return r * tables.Cosine[angle];
    }

    // trunc(v + 0.5) or trunc(v - 0.5) of v = draw * sigma + mean. Beyond +-1024 every pixel saturates
    // anyway; the limit keeps the conversion defined, and NaN adds nothing.
    int Noise(double sigma, double mean)
    {
        double v = Draw() * sigma + mean;
        if (std::isnan(v)) {
            return 0;
        }
        v = std::min(1024.0, std::max(-1024.0, v));
        return static_cast<int>(v > 0 ? v + 0.5 : v - 0.5);
    }

private:
    const CBoxMullerTables& tables;
    double value;
    bool waiting;
};

} // namespace

double DrawGaussian()
{
    CNormalDraws draws;
    return draws.Draw();
}

int DrawNoise(double sigma, double mean)
{
    CNormalDraws draws;
    return draws.Noise(sigma, mean);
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
    CNormalDraws draws;
    FetchStrip(y, writer, file, rowLine, [&](const TColor* in, TColor* out, int) {
        for (int x = 0; x < width; ++x) {
            AddNoise(in[x], out[x], draws.Noise(sigma, mean));
        }
    });
}

template class CAdditiveGaussNoiseImpl<CGrayColor>;
template class CAdditiveGaussNoiseImpl<CRGBColor>;

} // namespace Image
