// Parameters of the denoise measurement: a mode (0 or 1) and the classification level that the mode sets.
#pragma once
#include "idenoisemeasure.h"

namespace Image {

class CDenoiseMeasureParams : public IDenoiseMeasureParams {
public:
    int GetMode() const override { return mode; }
    void SetMode(int value) override;
    int GetClassificationLevel() const override { return classificationLevel; }
    void SetClassificationLevel(int value) override { classificationLevel = value; }
    void Serialize(LObj::CArchive& archive) override;

private:
    int mode = 0;
    int classificationLevel = 3;
};

} // namespace Image
