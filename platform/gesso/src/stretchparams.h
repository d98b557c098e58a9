// "Image.StretchParams": a scale, or an exact result size with its resolutions; mode 0 area averaging,
// 1 bilinear.
#pragma once
#include <gesso/transformer.h>

namespace Gesso {

class CStretchParams final : public Image::IStretchParams {
public:
    void SetScale(double value) override;
    double GetScale() const override { return scale; }
    void SetResultSize(const CSize& size, int xRes, int yRes) override;
    bool GetResultSize(CSize& size, int& xRes, int& yRes) const override;
    void SetMode(int value) override { mode = value; }
    int GetMode() const override { return mode; }
    void Serialize(LObj::CArchive& archive) override;

private:
    double scale = 1.0;
    bool hasSize = false;
    CSize resultSize;
    int resultXRes = 0;
    int resultYRes = 0;
    int mode = 0;
};

} // namespace Gesso
