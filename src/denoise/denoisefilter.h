// One run of the denoise filter: the image's Y, Cb and Cr planes in horizontal strips that overlap by 22 rows,
// each strip and plane decomposed into a five-level pyramid, its details cored and smoothed from the coarsest
// level down, the strips faded into one another over 11 rows, and the planes merged back into RGB.
#pragma once
#include <cstdint>
#include <vector>
#include "algorithms/sobelgradient.h"
#include "denoisebands.h"
#include "denoisecolortransforms.h"
#include "idenoisefilterparams.h"
#include "toolset/pyramiddecomposition.h"

namespace Image {

class CDenoiseFilter {
public:
    static constexpr int LevelCount = 4;
    static constexpr int Overlap = 11;

    void SetImage(const IImage* image);
    void Run(const IDenoiseFilterParams* params);
    // The merged result, or null when the run made no planes.
    LObj::CPtr<IImage> GetResult();

    // Strip geometry of an image: the stride (width rounded up to 16) and the strip height.
    static int StrideOf(int width) { return (width + 15) / 16 * 16; }
    static int StripHeightOf(int height);

private:
    bool CheckInput();
    void PrepareStrips();
    void ProcessStrips();
    void LoadStrip(int y0);
    void DenoiseLumaStrip(std::vector<uint8_t>& strip);
    void DenoiseChromaStrip(std::vector<uint8_t>& strip, int channel);
    void BuildThresholdMaps(int k, int channel, double factor, double divisor, bool lumaMaps);
    void StoreStrip(int y0);
    void AddBand(int k);

    LObj::CPtr<const IDenoiseFilterParams> params;
    int presetIndex = 0;
    LObj::CPtr<IDenoiseProfile> profile;
    CPyramidDecomposition pyramid;
    int edgeStrengthLimit = 0;
    int edgeDensityLimit = 0;
    LObj::CPtr<IImageInfo> sourceInfo;
    CYCbCrPlanes planes;
    LObj::CPtr<IImage> resultPlanes[3];
    LObj::CPtr<IGrayImageReader> readers[3];
    LObj::CPtr<IGrayImageWriter> writers[3];
    int width = 0;
    int height = 0;
    int stride = 0;
    int stripHeight = 0;
    int stripStep = 0;
    std::vector<uint8_t> strips[3];
    std::vector<uint8_t> saved[3];
    std::vector<uint8_t> work, band;
    CDenoiseBands bands;
    CSobelGradient gradient;
};

} // namespace Image
