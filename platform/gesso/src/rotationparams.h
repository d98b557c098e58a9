// "Image.RotationParams": the angle in degrees (positive clockwise), the background colour, the interpolation
// mode (0 nearest, 1 bilinear) and a reserved option that is stored only.
#pragma once
#include <gesso/transformer.h>

namespace Gesso {

class CRotationParams final : public Image::IImageRotationParams {
public:
    LObj::rational GetAngle() const override { return angle; }
    void SetAngle(const LObj::rational& degrees) override { angle = degrees; }
    Image::CColor GetBackgroundColor() const override { return background; }
    void SetBackgroundColor(const Image::CColor& colour) override { background = colour; }
    void SetInterpolationMode(int mode) override;
    void SetReservedOption(int option) override { reserved = option; }
    int GetInterpolationMode() const override { return interpolation; }
    int GetReservedOption() const override { return reserved; }
    void Serialize(LObj::CArchive& archive) override;

private:
    LObj::rational angle;
    Image::CColor background = Image::CColor::White();
    int interpolation = 0;
    int reserved = 0;
};

} // namespace Gesso
