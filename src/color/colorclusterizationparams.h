// Parameters of colour clusterization: level 0.
#pragma once
#include "icolorclusterizationparams.h"

namespace Image {

// Keeps one percent level that the setter limits to 0..100, while an archive can load a value
// outside it.
class CColorClusterizationParams : public IColorClusterizationParams {
public:
    int GetPercent() const override { return level; }
    void SetPercent(int value) override;
    void Serialize(LObj::CArchive& archive) override;

private:
    int level = 0;
};

} // namespace Image
