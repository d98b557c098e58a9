// Parameters of the stroke filter: mode 0 (black runs), length 1.
#pragma once
#include "irlestrokesparams.h"

namespace Image {

class CRLEStrokesFiltrationParams : public IRLEStrokesFiltrationParams {
public:
    int GetMode() const override { return mode; }
    void SetMode(int value) override { mode = value; }
    int GetMaxLength() const override { return maxLength; }
    void SetMaxLength(int value) override { maxLength = value; }
    void Serialize(LObj::CArchive& archive) override;

private:
    int mode = 0;
    int maxLength = 1;
};

} // namespace Image
