// Parameters of the gray morphology: dilation, radius 10, rows and columns when new.
#pragma once
#include "igraymorphologyparams.h"

namespace Image {

class CGrayMorphologyParams : public IGrayMorphologyParams {
public:
    TGrayMorphologyOperation GetOperation() const override { return operation; }
    void SetOperation(TGrayMorphologyOperation value) override { operation = value; }
    int GetRadius() const override { return radius; }
    void SetRadius(int value) override { radius = value; }
    int GetDirection() const override { return direction; }
    void SetDirection(int value) override { direction = value; }
    // Version 1: the operation (1 ... 9), the radius, the direction.
    void Serialize(LObj::CArchive& archive) override;

private:
    TGrayMorphologyOperation operation = GMO_Dilation;
    int32_t radius = 10;
    int32_t direction = 0;
};

} // namespace Image
