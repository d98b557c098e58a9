// Parameters of the Chineese matrix transformer: no blue suppression, no binarization, an even blend, the
// direct conversion.
#pragma once
#include "ichineesematrixtransformerparams.h"

namespace Image {

class CChineeseMatrixTransformerParams : public IChineeseMatrixTransformerParams {
public:
    int GetBlueSuppression() const override { return blueSuppression; }
    void SetBlueSuppression(int value) override { blueSuppression = value; }
    bool GetBinarize() const override { return binarize; }
    void SetBinarize(bool value) override { binarize = value; }
    int GetBlendPercent() const override { return blendPercent; }
    void SetBlendPercent(int value) override { blendPercent = value; }
    int GetMethod() const override { return method; }
    void SetMethod(int value) override { method = value; }
    void Serialize(LObj::CArchive& archive) override;

private:
    int32_t blueSuppression = 0;
    bool binarize = false;
    int32_t blendPercent = 50;
    int32_t method = 0;
};

} // namespace Image
