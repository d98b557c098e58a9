// Row fetchers that add normally distributed noise to gray and RGB images, one draw per pixel (an RGB
// pixel's three channels get the same third of it), in strips of the usual rows. No transformer makes
// them: the image preprocessor builds them and has the image services make the noisy image.
// The noise depends on the order strips are fetched in: each fetcher reseeds the C runtime's generator
// once, when it is made, and every pixel draws.
#pragma once
#include "iadditivegaussnoiseparams.h"
#include "toolset/simpletransformationbase.h"

namespace Image {

// One standard normal value by Box-Muller over crt_rand; the second value of each pair is kept per thread
// and returned by the next call on that thread (reseeding does not clear it).
double DrawGaussian();

// The noise of one pixel: trunc(DrawGaussian() * sigma + mean), halves away from zero.
int DrawNoise(double sigma, double mean);

// The source, its size, the mean and the sigma, taken when the fetcher is made (after crt_srand(3)).
class CAdditiveGaussNoiseImplBase : public CSimpleTransformationBase {
public:
    CAdditiveGaussNoiseImplBase(const IImage* image, const IAdditiveGaussNoiseParams* params);

protected:
    double mean = 0.0;
    double sigma = 0.0;
};

template <class TColor>
class CAdditiveGaussNoiseImpl : public CPixelTraits<TColor>::Fetcher, public CAdditiveGaussNoiseImplBase {
public:
    // Internal error unless the image has the fetcher's colority.
    CAdditiveGaussNoiseImpl(const IImage* image, const IAdditiveGaussNoiseParams* params);
    // Writes the strip holding row y, top to bottom.
    void Fetch(int y, typename CPixelTraits<TColor>::Writer* writer) override;
};

typedef CAdditiveGaussNoiseImpl<CGrayColor> CAdditiveGaussNoiseForGrayImpl;
typedef CAdditiveGaussNoiseImpl<CRGBColor> CAdditiveGaussNoiseForRGBImpl;

extern template class CAdditiveGaussNoiseImpl<CGrayColor>;
extern template class CAdditiveGaussNoiseImpl<CRGBColor>;

} // namespace Image
