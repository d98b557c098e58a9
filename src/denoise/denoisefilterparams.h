// Parameters of the denoise filter: three preset selectors, six per-level arrays that the preset fills and a
// client may edit afterwards, and the object's own noise profile.
#pragma once
#include "idenoisefilterparams.h"

namespace Image {

// Holds the settings that CDenoiseFilter reads during a run. The selectors choose a preset, and
// setting one of them refills every per-level array, so edits to single levels have to come
// afterwards. Level accessors pass their index through Checked, which raises an internal error
// outside 0..3. Serialize keeps selectors, arrays and profile together, so edited values survive
// storing.
class CDenoiseParams : public IDenoiseFilterParams {
public:
    // Tied to the four-element arrays of CDenoisePreset and to the count stored in archives.
    static constexpr int LevelCount = 4;

    CDenoiseParams();
    int GetLevelCount() const override { return LevelCount; }
    int GetStrength() const override { return strength; }
    void SetStrength(int value) override;
    int GetMode() const override { return mode; }
    void SetMode(int value) override;
    int GetPresetFlag() const override { return presetFlag; }
    void SetPresetFlag(int value) override;
    // Hands out the object itself, so changes made through the pointer alter these parameters.
    LObj::CPtr<IDenoiseProfile> GetProfile() const override { return profile; }
    void SetProfile(const IDenoiseProfile* source) override;
    double GetLumaThresholdFactor(int level) const override { return lumaFactor[Checked(level)]; }
    void SetLumaThresholdFactor(int level, double value) override { lumaFactor[Checked(level)] = value; }
    double GetChromaThresholdFactor(int level) const override { return chromaFactor[Checked(level)]; }
    void SetChromaThresholdFactor(int level, double value) override { chromaFactor[Checked(level)] = value; }
    double GetLumaStructureThreshold(int level) const override { return lumaStructure[Checked(level)]; }
    void SetLumaStructureThreshold(int level, double value) override { lumaStructure[Checked(level)] = value; }
    double GetChromaStructureThreshold(int level) const override { return chromaStructure[Checked(level)]; }
    void SetChromaStructureThreshold(int level, double value) override { chromaStructure[Checked(level)] = value; }
    double GetLumaGradientDivisor(int level) const override { return gradientDivisor[Checked(level)]; }
    void SetLumaGradientDivisor(int level, double value) override { gradientDivisor[Checked(level)] = value; }
    int GetLumaSmoothingPasses(int level) const override { return smoothingPasses[Checked(level)]; }
    void SetLumaSmoothingPasses(int level, int value) override { smoothingPasses[Checked(level)] = value; }
    void Serialize(LObj::CArchive& archive) override;

    // Brings all six arrays back to the preset of the current selectors.
    void ApplyPreset();

private:
    // Returns the level unchanged when it is valid, so the check can sit inside the array index.
    static int Checked(int level);

    // The highest strength that still picks presets 0 to 3.
    int strength = 30;
    int mode = 0;
    int presetFlag = 0;
    // In all six arrays, entry 0 belongs to the most detailed pyramid level and entry 3 to the
    // coarsest band.
    double lumaFactor[LevelCount] = {};      // A
    double chromaFactor[LevelCount] = {};    // B
    double lumaStructure[LevelCount] = {};   // C
    double chromaStructure[LevelCount] = {}; // D
    // Applies to the second luma threshold map only; at 1.0 its table is built from the same
    // arguments as the first.
    double gradientDivisor[LevelCount] = {}; // E
    int smoothingPasses[LevelCount] = {};    // I
    LObj::CPtr<IDenoiseProfile> profile;
};

} // namespace Image
