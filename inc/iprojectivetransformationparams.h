// Parameters of the projective transformation ("Image.ProjectiveTransformationParams"): the 3 × 3 matrix from
// source to result, the result size, the background colour and the tolerance of the right-angle test.
#pragma once
#include "tesselapi.h"

namespace Image {

// A 3 × 3 matrix by value, row-major; it reads as its nine values.
struct CProjectiveMatrix {
    typedef double TValues[9];
    TValues Values;
    operator const TValues&() const { return Values; }
};

class TESSEL_API IProjectiveTransformationParams : public virtual LObj::IObject {
public:
    virtual CProjectiveMatrix GetMatrix() const = 0;
    // Unchecked.
    virtual void SetMatrix(const double (&matrix)[9]) = 0;
    virtual CSize GetTargetSize() const = 0;
    // Unchecked; the transformer refuses a side below 1.
    virtual void SetTargetSize(CSize size) = 0;
    virtual CColor GetBackgroundColor() const = 0;
    virtual void SetBackgroundColor(const CColor& colour) = 0;
    virtual double GetTolerance() const = 0;
    // Below 1.0.
    virtual void SetTolerance(double tolerance) = 0;
};

} // namespace Image
