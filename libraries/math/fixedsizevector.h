// Dense vectors of doubles, their size fixed when made (at least 1); a size mismatch is an internal error.
#pragma once
#include <initializer_list>
#include <loamobj/array.h>

namespace Image {

class CFixedSizeVector {
public:
    // One zero, for results that an operation fills.
    CFixedSizeVector() : CFixedSizeVector(1) {}
    explicit CFixedSizeVector(int size);
    CFixedSizeVector(std::initializer_list<double> values);

    int Size() const { return elements.Size(); }
    double& operator[](int i) { return elements[i]; }
    const double& operator[](int i) const { return elements[i]; }
    const double* GetPtr() const { return elements.GetPtr(); }

    // Every element times 1 / s; s = 0 or NaN is an internal error.
    CFixedSizeVector& Divide(double s);
    CFixedSizeVector& operator/=(double s) { return Divide(s); }

private:
    LObj::CArray<double> elements;
};

CFixedSizeVector AddVectors(const CFixedSizeVector& a, const CFixedSizeVector& b);
CFixedSizeVector SubtractVectors(const CFixedSizeVector& a, const CFixedSizeVector& b);
CFixedSizeVector NegateVector(const CFixedSizeVector& v);
CFixedSizeVector MultiplyVectorByScalar(const CFixedSizeVector& v, double s);
CFixedSizeVector MultiplyScalarByVector(double s, const CFixedSizeVector& v);
CFixedSizeVector DivideVectorByScalar(const CFixedSizeVector& v, double s);
double DotProduct(const CFixedSizeVector& a, const CFixedSizeVector& b);

} // namespace Image
