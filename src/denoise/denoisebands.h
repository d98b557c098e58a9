// The band rules of the denoise filter on one pyramid level: neighbourhood counts of strong gradients and of the
// dominant direction, coring of small luma details outside edge structure (kept where the coarser level saw an
// edge), smoothing of luma details along the edge direction, and coring of chroma details.
#pragma once
#include <cstdint>
#include <vector>

namespace Image {

class IDenoiseProfileChannel;

// Threshold of value v: the low 8 bits of int(s * factor / divisor + 0.5), s the channel's estimate of v's band at
// level k; NaN gives 0, values beyond the int range saturate.
void BuildThresholdTable(const IDenoiseProfileChannel* channel, int k, double factor, double divisor, uint8_t table[256]);
int LowByteOfTruncation(double x);
// The floor of a structure limit, NaN as 0 and beyond the int range saturated.
int FloorOfLimit(double x);

// Buffers of one strip's bands, sized for level 0 and reused for each level (w x h pixels, stride w).
class CDenoiseBands {
public:
    void Resize(int width, int height);

    // 3 x 3 neighbourhoods, clamped to the level: S1 = 11 x count of magnitudes >= threshold[i], Coh = 11 x count
    // of the dominant direction (ties to the higher code); the dominant code replaces the direction, 4 where the
    // magnitude is 0.
    // vector false: the scalar twin of the 16-pixel road, the same bytes.
    void MeasureNeighbourhoods(int w, int h, const uint8_t* threshold, bool vector = true);
    // S2 = 11 x count of 3 x 3 neighbours with magnitude >= reference[i], where the magnitude is not 0.
    void CountStrongNeighbours(int w, int h, const uint8_t* reference, bool vector = true);
    // Passes of the mean of each pixel and its two neighbours along its direction code (4: unchanged).
    void SmoothAlongEdges(uint8_t* band, int w, int h, int passes, bool vector = true);

    // The luma rules of level k over band (thresholds T1 and T2 filled, gradient of the level's Gaussian image
    // in Magnitude and Direction); the directions become the parent directions of the next level.
    void DenoiseLumaBand(int k, int w, int h, uint8_t* band, double structure, double divisor, int passes,
        int edgeDensityLimit, int edgeStrengthLimit, bool vector = true);
    // After the luma band of level k > 0: where its detail stays and it is edge structure.
    void UpdateParentMask(const uint8_t* band, int w, int h);
    // The chroma rule over band (threshold in T1, gradient filled).
    void DenoiseChromaBand(int w, int h, uint8_t* band, double structure);

    std::vector<uint8_t> T1, T2, Magnitude, Direction, S1, Coh, S2;
    std::vector<uint8_t> ParentMask, ParentDirection, EdgeMarks;

private:
    void PadPlanes(int w, int h);

    std::vector<uint8_t> paddedMagnitude, paddedDirection, scratch;
};

} // namespace Image
