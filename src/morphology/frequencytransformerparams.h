// Parameters of the frequency transformer: fixed gains, four levels of threshold 0 and gain 1.0 when new.
#pragma once
#include <vector>
#include "ifrequencytransformerparams.h"

namespace Image {

class CFrequencyTransformerParams : public IFrequencyTransformerParams {
public:
    int GetMode() const override { return mode; }
    void SetMode(int value) override { mode = value; }
    int GetLevelCount() const override { return static_cast<int>(gains.size()); }
    void SetLevelCount(int count) override;
    int GetLevelThreshold(int level) const override;
    void SetLevelThreshold(int threshold, int level) override;
    double GetLevelGain(int level) const override;
    void SetLevelGain(double gain, int level) override;
    // Version 0: the mode, the gains and the thresholds, each list with its count.
    void Serialize(LObj::CArchive& archive) override;

private:
    int mode = 0;
    std::vector<int32_t> thresholds = std::vector<int32_t>(4, 0);
    std::vector<double> gains = std::vector<double>(4, 1.0);
};

} // namespace Image
