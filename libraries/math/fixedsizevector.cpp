// Dense vectors of doubles.
#include "fixedsizevector.h"

namespace Image {

// Builds vectors and does elementwise arithmetic on them. The free functions write into a copy of
// an operand and leave the operands as they were, while Divide changes its own vector. Subtraction
// runs through NegateVector and AddVectors, and vector division through Divide, so the size and
// divisor tests there serve both forms.
CFixedSizeVector::CFixedSizeVector(int size)
{
    if (size < 1) {
        LObj::GenerateInternalError("fixedsizevector", 18);
        return;
    }
    elements.SetSize(size);
}

// An empty list delegates size 0 and so takes the size error.
CFixedSizeVector::CFixedSizeVector(std::initializer_list<double> values) : CFixedSizeVector(static_cast<int>(values.size()))
{
    int i = 0;
    for (double v : values) {
        elements[i++] = v;
    }
}

CFixedSizeVector& CFixedSizeVector::Divide(double s)
{
    // NaN is neither above nor below 0, so this form catches it, which s == 0 would not.
    if (!(s > 0 || s < 0)) {
        LObj::GenerateInternalError("fixedsizevector", 89);
        return *this;
    }
    // One division serves the whole vector, but each result is rounded twice: 49 * (1 / 49) comes
    // out just below 1.
    const double inverse = 1 / s;
    for (double& v : elements) {
        v *= inverse;
    }
    return *this;
}

CFixedSizeVector AddVectors(const CFixedSizeVector& a, const CFixedSizeVector& b)
{
    // The loop below runs to a's size alone, so unequal sizes have to stop here.
    if (a.Size() != b.Size()) {
        LObj::GenerateInternalError("fixedsizevector", 65);
        return a;
    }
    CFixedSizeVector sum(a);
    for (int i = 0; i < a.Size(); ++i) {
        sum[i] += b[i];
    }
    return sum;
}

CFixedSizeVector SubtractVectors(const CFixedSizeVector& a, const CFixedSizeVector& b)
{
    return AddVectors(a, NegateVector(b));
}

CFixedSizeVector NegateVector(const CFixedSizeVector& v)
{
    CFixedSizeVector result(v);
    for (int i = 0; i < v.Size(); ++i) {
        result[i] = -v[i];
    }
    return result;
}

CFixedSizeVector MultiplyVectorByScalar(const CFixedSizeVector& v, double s)
{
    CFixedSizeVector result(v);
    for (int i = 0; i < v.Size(); ++i) {
        result[i] = v[i] * s;
    }
    return result;
}

CFixedSizeVector MultiplyScalarByVector(double s, const CFixedSizeVector& v)
{
    return MultiplyVectorByScalar(v, s);
}

CFixedSizeVector DivideVectorByScalar(const CFixedSizeVector& v, double s)
{
    CFixedSizeVector result(v);
    result /= s;
    return result;
}

double DotProduct(const CFixedSizeVector& a, const CFixedSizeVector& b)
{
    if (a.Size() != b.Size()) {
        LObj::GenerateInternalError("fixedsizevector", 125);
        return 0.0;
    }
    double sum = 0.0;
    for (int i = 0; i < a.Size(); ++i) {
        sum += a[i] * b[i];
    }
    return sum;
}

} // namespace Image
