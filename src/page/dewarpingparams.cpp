// The rotation of the dewarping model and its derivative, term by term in a fixed order.
#include "dewarpingparams.h"
#include <cmath>
#include "dewarpmatrices.h"

namespace Image {

// Turns the rotation vector into the matrix R, its transpose and its three derivatives in one
// pass. None of them follows Omega by itself: after writing Omega, UpdateRotation must run before
// R, Rt or dR is read, or they still describe the previous pose.
CDewarpingParams::CDewarpingParams() : Omega(3)
{
    UpdateRotation();
}

void CDewarpingParams::UpdateRotation()
{
    if (Omega.Size() != 3) {
        LObj::GenerateInternalError("dewarpingparamsimpl", 41);
        return;
    }
    const CDewarpMatrices& m = DewarpMatrices();
    const double theta = std::sqrt(Omega[1] * Omega[1] + Omega[0] * Omega[0] + Omega[2] * Omega[2]);
    if (theta >= 1e-8) {
        const CFixedSizeMatrix w{ { 0, -Omega[2], Omega[1] }, { Omega[2], 0, -Omega[0] }, { -Omega[1], Omega[0], 0 } };
        const CFixedSizeMatrix w2 = MultiplyMatrices(w, w);
        const double c = std::cos(theta);
        const double s = std::sin(theta);
        const double theta2 = theta * theta;
        const double theta3 = theta2 * theta;
        // I + (sin θ/θ)·W + ((1 − cos θ)/θ²)·W². For ω = (0, 0, π/2) the rows become (0, −1, 0),
        // (1, 0, 0), (0, 0, 1).
        R = AddMatrices(AddMatrices(m.Identity, DivideMatrixByScalar(MultiplyMatrixByScalar(w, s), theta)),
            DivideMatrixByScalar(MultiplyMatrixByScalar(w2, 1 - c), theta2));
        for (int i = 0; i < 3; ++i) {
            const CFixedSizeMatrix& e = m.Generators[i];
            // a is ∂θ/∂ω_i. The product rule applied to both terms of R gives the six summands
            // collected in d.
            const double a = (1 / theta) * Omega[i];
            CFixedSizeMatrix d = DivideMatrixByScalar(MultiplyMatrixByScalar(e, s), theta);
            d += DivideMatrixByScalar(MultiplyMatrixByScalar(MultiplyMatrixByScalar(w, c), a), theta);
            d = SubtractMatrices(d, MultiplyMatrixByScalar(DivideMatrixByScalar(MultiplyMatrixByScalar(w, s), theta2), a));
            // W² differentiates to E·W + W·E; the two products differ, as matrices do not commute.
            d += DivideMatrixByScalar(
                MultiplyMatrixByScalar(AddMatrices(MultiplyMatrices(e, w), MultiplyMatrices(w, e)), 1 - c), theta2);
            d += DivideMatrixByScalar(MultiplyMatrixByScalar(MultiplyMatrixByScalar(w2, s), a), theta2);
            d = SubtractMatrices(d,
                DivideMatrixByScalar(MultiplyMatrixByScalar(MultiplyMatrixByScalar(MultiplyMatrixByScalar(w2, 2.0), 1 - c), a),
                    theta3));
            dR[i] = d;
        }
    } else {
        R = m.Identity;
        for (int i = 0; i < 3; ++i) {
            dR[i] = m.Generators[i];
        }
    }
    Rt = CFixedSizeMatrix(3, 3);
    for (int i = 0; i < 3; ++i) {
        for (int j = 0; j < 3; ++j) {
            Rt[i][j] = R[j][i];
        }
    }
}

} // namespace Image
