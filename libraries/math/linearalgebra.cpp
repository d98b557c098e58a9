// Gaussian elimination with partial pivoting, and the 3 × 3 inverse by cofactors.
#include "linearalgebra.h"
#include <cfloat>
#include <cmath>
#include <utility>
#include "toolset/moduleconstants.h"

namespace Image {

// Solves linear systems on private copies, leaving the matrix untouched: the forward pass reduces
// the copy to an upper triangle while x undergoes the same row operations, then the backward pass
// finds the unknowns from last to first. SolveLinearSystemToVector wraps this for
// CFixedSizeVector. The 3 × 3 inverse stands apart and uses a closed formula.
void SolveLinearSystem(const CSquareRealMatrix& a, const LObj::CArray<double>& b, LObj::CArray<double>& x)
{
    const int n = a.Size();
    if (b.Size() != n) {
        LObj::GenerateInternalError("linearalgebra", 195);
        return;
    }
    CSquareRealMatrix w(a);
    x = b;
    for (int k = 0; k < n; ++k) {
        int p = k;
        for (int i = k + 1; i < n; ++i) {
            // The largest entry in the column becomes the pivot, which keeps the factors f at
            // magnitude 1 or less and limits rounding error.
            if (std::fabs(w(i, k)) > std::fabs(w(p, k))) {
                p = i;
            }
        }
        const double pivot = w(p, k);
        if (!(pivot > 0.0 || pivot < 0.0)) {
            LObj::GenerateCheck(ErrImageMathLaSingularMatrix(), L"", L"", L"");
            return;
        }
        if (p != k) {
            // Columns left of k are finished and not read again, so the swap can start at k.
            for (int j = k; j < n; ++j) {
                std::swap(w(k, j), w(p, j));
            }
            std::swap(x[k], x[p]);
        }
        const double inverse = 1 / pivot;
        const double* rowK = w.Row(k);
        for (int i = k + 1; i < n; ++i) {
            double* rowI = w.Row(i);
            const double f = rowI[k] * inverse;
            // The entry below the pivot is not set to zero, because the backward pass reads only
            // the diagonal and what lies right of it.
            for (int j = k + 1; j < n; ++j) {
                rowI[j] -= f * rowK[j];
            }
            x[i] -= f * x[k];
        }
    }
    // For rows (0, 2), (4, 1) and b = (2, 9), the swap gives (4, 1), (0, 2) and x = (9, 2); then
    // x[1] = 2 / 2 = 1 and x[0] = (9 - 1) / 4 = 2.
    for (int i = n - 1; i >= 0; --i) {
        const double* rowI = w.Row(i);
        for (int j = i + 1; j < n; ++j) {
            x[i] -= rowI[j] * x[j];
        }
        x[i] /= rowI[i];
    }
}

void SolveLinearSystemToVector(CFixedSizeVector& x, const CSquareRealMatrix& a, const CFixedSizeVector& b)
{
    LObj::CArray<double> work;
    work.SetSize(b.Size());
    for (int i = 0; i < b.Size(); ++i) {
        work[i] = b[i];
    }
    LObj::CArray<double> solution;
    SolveLinearSystem(a, work, solution);
    x = CFixedSizeVector(a.Size());
    // The second bound covers a solve that returned before it filled the solution.
    for (int i = 0; i < a.Size() && i < solution.Size(); ++i) {
        x[i] = solution[i];
    }
}

void Invert3x3Matrix(double inverse[9], const double m[9])
{
    // Reading the whole input first lets inverse and m be the same array.
    const double a = m[0], b = m[1], c = m[2], d = m[3], e = m[4], f = m[5], g = m[6], h = m[7], i = m[8];
    const double det = a * e * i - c * e * g + d * c * h - f * a * h + b * f * g - b * d * i;
    if (!(std::fabs(det) >= DBL_EPSILON)) {
        LObj::GenerateInternalError("linearalgebra", 39);
        return;
    }
    const double t = 1 / det;
    // Already in transposed order, as the inverse needs. For the diagonal 2, 4, 5, det is 40 and
    // the first cofactor 20, giving 0.5.
    const double cofactors[9] = { e * i - f * h, c * h - b * i, b * f - c * e, f * g - d * i, a * i - c * g,
        c * d - a * f, d * h - e * g, b * g - a * h, a * e - b * d };
    for (int k = 0; k < 9; ++k) {
        inverse[k] = t * cofactors[k];
    }
}

} // namespace Image
