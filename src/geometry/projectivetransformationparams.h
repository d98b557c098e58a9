// Parameters of the projective transformation, registered as "Image.ProjectiveTransformationParams".
#pragma once
#include <cfloat>
#include "iprojectivetransformationparams.h"

namespace Image {

class CProjectiveTransformationParams : public IProjectiveTransformationParams {
public:
    CProjectiveMatrix GetMatrix() const override { return matrix; }
    void SetMatrix(const double (&values)[9]) override;
    CSize GetTargetSize() const override { return targetSize; }
    void SetTargetSize(CSize size) override { targetSize = size; }
    CColor GetBackgroundColor() const override { return backgroundColor; }
    void SetBackgroundColor(const CColor& colour) override { backgroundColor = colour; }
    double GetTolerance() const override { return tolerance; }
    void SetTolerance(double value) override;
    // Stores version 1; loads versions 0 and 1.
    void Serialize(LObj::CArchive& archive) override;

private:
    // The identity, row by row: x' takes the first three values, y' the next three and the divisor
    // w the last three.
    CProjectiveMatrix matrix = { { 1, 0, 0, 0, 1, 0, 0, 0, 1 } };
    // Marks the size as unset; the transformation's GetResultSize raises an internal error for it.
    CSize targetSize = CSize(-1, -1);
    CColor backgroundColor = CColor::White();
    // An absolute distance in pixels, about 2.2e-15. Near 100 neighbouring doubles are about
    // 1.4e-14 apart, so corners there must match exactly unless a larger value is set.
    double tolerance = 10 * DBL_EPSILON;
};

} // namespace Image
