// Parameters of the bitonal morphology: no operation, the square, size 0 when new (the source comes back as it is).
#pragma once
#include "imorphologicalfilteringparams.h"

namespace Image {

class CMorphologicalFilteringParams : public IMorphologicalFilteringParams {
public:
    // Version 0: the operation and the shape as small values, the size as 4 raw bytes.
    void Serialize(LObj::CArchive& archive) override;
    int GetOperation() const override { return operation; }
    void SetOperation(int value) override;
    int GetShape() const override { return shape; }
    void SetShape(int value) override { shape = value; }
    int GetSize() const override { return size; }
    void SetSize(int value) override;

private:
    int32_t operation = MO_Unset;
    int32_t shape = SES_Square;
    int32_t size = 0;
};

} // namespace Image
