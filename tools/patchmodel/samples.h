// The synthetic images the preprocessing classifier learns from, as ink-density bytes (0 = white): class 1 text
// pages from the shared scan-page generator at varied sizes, paper tones, contrasts and noise; class 0 smooth
// picture-like fields (gradients, blurred noise, large dark and light areas). The same bytes for the same seed.
#pragma once
#include <cstdint>
#include <vector>

namespace PatchModel {

struct CSample {
    int Width = 0;
    int Height = 0;
    std::vector<uint8_t> Ink;
};

// The index-th sample of its class in the stream of the seed.
CSample MakeTextSample(unsigned seed, int index);
CSample MakePhotoSample(unsigned seed, int index);

} // namespace PatchModel
