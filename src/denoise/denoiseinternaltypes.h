// The denoise family's constant records: the eight filter presets and their index, and the measurement
// settings of the two measure modes.
#pragma once

namespace Image {

struct CDenoisePreset {
    double ThresholdFactor[4];   // A = B
    double StructureThreshold[4]; // C = D
    double GradientDivisor[4];   // E
    int SmoothingPasses[4];      // I
    int EdgeDensityLimit;
    int EdgeStrengthLimit;
};

// 4 * (strength > 30) + 2 * mode + flag; a mode or flag outside 0..1 is an internal error.
int GetDenoisePresetIndex(int strength, int mode, int flag);
const CDenoisePreset& GetDenoisePreset(int index);

struct CDenoiseMeasureSettings {
    int ClassificationLevel;
    double ChromaFactor;
    int LimitSetSelector;
    double EdgeDominanceLimit;
    double EdgeStrongShareLimit;
    double LimitSets[4][4]; // selector 0..150, 151..250, 251..450, any other
};

// The record of a measure mode; a mode other than 0 or 1 is an internal error.
const CDenoiseMeasureSettings& GetDenoiseMeasureSettings(int mode);
// The limit set (a, b, c, d) a selector picks.
const double* SelectDenoiseLimitSet(const CDenoiseMeasureSettings& settings);

} // namespace Image
