// The default value and gradient of a least-squares problem.
#include "ilmfunction.h"

namespace Image {

// Derives the value and the gradient from the two virtual getters, so a problem need only supply
// residuals and a Jacobian; the gradient takes one dot product of each parameter's row with the
// residuals.
double ILMFunction::GetValue()
{
    CFixedSizeVector residuals;
    GetResiduals(residuals);
    return DotProduct(residuals, residuals);
}

CFixedSizeVector& ILMFunction::GetGradient(CFixedSizeVector& gradient)
{
    CFixedSizeVector residuals;
    GetResiduals(residuals);
    CFixedSizeMatrix jacobian;
    GetJacobian(jacobian);
    if (jacobian.GetColumnCount() != residuals.Size()) {
        LObj::GenerateInternalError("levenbergmarquardtalgorithm", 34);
        return gradient;
    }
    if (jacobian.GetRowCount() != GetParamCount()) {
        LObj::GenerateInternalError("levenbergmarquardtalgorithm", 35);
        return gradient;
    }
    // Replaced only after both shape checks, so a refused Jacobian leaves the caller's vector
    // unchanged.
    gradient = CFixedSizeVector(jacobian.GetRowCount());
    for (int i = 0; i < jacobian.GetRowCount(); ++i) {
        gradient[i] = DotProduct(jacobian[i], residuals);
    }
    return gradient;
}

} // namespace Image
