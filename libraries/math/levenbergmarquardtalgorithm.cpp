// The Levenberg–Marquardt solver with a fixed damping.
#include "levenbergmarquardtalgorithm.h"
#include <cmath>
#include "linearalgebra.h"

namespace Image {

// Starts from zero parameters and repeats one step: solve the damped normal equations for a
// correction, add it, and hand the sum to SetParams. Residuals and Jacobian are fetched only after
// that call, since the getters take no parameters themselves. GetRootMeanSquare makes the stopping
// test independent of the number of parameters.
double GetRootMeanSquare(const CFixedSizeVector& v)
{
    return std::sqrt(DotProduct(v, v) / v.Size());
}

void LevenbergMarquardtSolve(const LObj::CPtr<ILMFunction>& function, CFixedSizeVector& parameters)
{
    const int n = function->GetParamCount();
    // The caller's incoming values are discarded; the vector serves only to return the result.
    parameters = CFixedSizeVector(n);
    function->SetParams(parameters);
    CFixedSizeVector residuals;
    CFixedSizeMatrix jacobian;
    function->GetResiduals(residuals);
    function->GetJacobian(jacobian);
    CFixedSizeVector gradient;
    for (int k = 0; k < 100; ++k) {
        // Tested before stepping, so a start that already meets the limit takes no step.
        if (GetRootMeanSquare(function->GetGradient(gradient)) <= 1e-10) {
            break;
        }
        if (jacobian.GetColumnCount() != residuals.Size()) {
            LObj::GenerateInternalError("levenbergmarquardtalgorithm", 78);
            return;
        }
        if (jacobian.GetRowCount() != parameters.Size()) {
            LObj::GenerateInternalError("levenbergmarquardtalgorithm", 79);
            return;
        }
        CSquareRealMatrix normal(n);
        CFixedSizeVector rightSide(n);
        for (int i = 0; i < n; ++i) {
            for (int j = i; j < n; ++j) {
                // The product is symmetric, so the upper half is computed and mirrored.
                normal(i, j) = normal(j, i) = DotProduct(jacobian[i], jacobian[j]);
            }
            // Scaling keeps a zero at zero: a parameter that affects no residual still leaves the
            // matrix singular.
            normal(i, i) *= 1.01;
            rightSide[i] = -DotProduct(jacobian[i], residuals);
        }
        CFixedSizeVector step;
        SolveLinearSystemToVector(step, normal, rightSide);
        parameters = AddVectors(parameters, step);
        function->SetParams(parameters);
        function->GetResiduals(residuals);
        function->GetJacobian(jacobian);
    }
}

} // namespace Image
