// Parameters of the frequency transformer, registered as "Image.FrequencyTransformerParams". Level indexes
// are checked: outside the lists they would reach memory that is not theirs.
#include "frequencytransformerparams.h"
#include "frame/registration.h"
#include "toolset/objectmodel.h"

namespace Image {

namespace {
// More levels than any image has (a side of 2^31 gives 30): a larger count would only allocate.
const int MaxLevelCount = 64;
}

// Resizes both lists together, so one level index is valid for both. Growing from 4 to 6 keeps
// levels 0 to 3 and gives 4 and 5 threshold 0 and gain 1.0; shrinking drops the tail.
// CreateForLength relies on the default gain for the levels it does not set.
void CFrequencyTransformerParams::SetLevelCount(int count)
{
    if (count < 0 || count > MaxLevelCount) {
        LObj::GenerateInternalError("frequencytransformerparams", 41);
    }
    thresholds.resize(count, 0);
    gains.resize(count, 1.0);
}

int CFrequencyTransformerParams::GetLevelThreshold(int level) const
{
    if (level < 0 || level >= GetLevelCount()) {
        LObj::GenerateInternalError("frequencytransformerparams", 47);
    }
    return thresholds[level];
}

// The value comes first and the level second; both are int, so swapped arguments still compile.
void CFrequencyTransformerParams::SetLevelThreshold(int threshold, int level)
{
    if (level < 0 || level >= GetLevelCount()) {
        LObj::GenerateInternalError("frequencytransformerparams", 53);
    }
    thresholds[level] = threshold;
}

double CFrequencyTransformerParams::GetLevelGain(int level) const
{
    if (level < 0 || level >= GetLevelCount()) {
        LObj::GenerateInternalError("frequencytransformerparams", 59);
    }
    return gains[level];
}

// The level must already exist, so SetLevelCount has to be called before the gains are set.
void CFrequencyTransformerParams::SetLevelGain(double gain, int level)
{
    if (level < 0 || level >= GetLevelCount()) {
        LObj::GenerateInternalError("frequencytransformerparams", 65);
    }
    gains[level] = gain;
}

// The stored order is version, mode, count, gains, count again, thresholds. Both branches must
// keep it, as the values carry no names.
void CFrequencyTransformerParams::Serialize(LObj::CArchive& archive)
{
    archive.SerializeVersion(0);
    if (archive.IsStoring()) {
        archive.WriteSmallValue(mode);
        int32_t count = GetLevelCount();
        SerializeRaw(archive, count);
        for (double& gain : gains) {
            SerializeRaw(archive, gain);
        }
        SerializeRaw(archive, count);
        for (int32_t& threshold : thresholds) {
            SerializeRaw(archive, threshold);
        }
        return;
    }
    const int loadedMode = archive.ReadSmallValue();
    int32_t gainCount = 0;
    SerializeRaw(archive, gainCount);
    // Checked before the vector is made, since a negative count would turn into a huge size.
    if (gainCount < 0 || gainCount > MaxLevelCount) {
        LObj::GenerateCheck(LObj::ERR_BAD_ARCHIVE, archive.Name(), L"", L"");
    }
    std::vector<double> loadedGains(gainCount);
    for (double& gain : loadedGains) {
        SerializeRaw(archive, gain);
    }
    int32_t thresholdCount = 0;
    SerializeRaw(archive, thresholdCount);
    // The lists share one level index, so unequal lengths are rejected as a bad archive.
    if (thresholdCount != gainCount) {
        LObj::GenerateCheck(LObj::ERR_BAD_ARCHIVE, archive.Name(), L"", L"");
    }
    std::vector<int32_t> loadedThresholds(thresholdCount);
    for (int32_t& threshold : loadedThresholds) {
        SerializeRaw(archive, threshold);
    }
    // The members are replaced only here, after all reads and checks, so the lists change
    // together.
    mode = loadedMode;
    gains = loadedGains;
    thresholds = loadedThresholds;
}

} // namespace Image

TESSEL_REGISTERED_CLASS(CFrequencyTransformerParams)
