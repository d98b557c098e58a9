// The pose of the dewarping model: a rotation vector ω, the rotation R (page frame from camera frame), its
// transpose and its exact derivatives dR[i] = ∂R/∂ω_i.
#pragma once
#include "math/fixedsizematrix.h"

namespace Image {

struct CDewarpingParams {
    // ω = 0: R = Rᵀ = I, dR[i] = E_i.
    CDewarpingParams();

    // R, Rᵀ and dR from ω (Rodrigues' formula and its derivative); ω must hold 3 values.
    void UpdateRotation();

    CFixedSizeVector Omega;
    CFixedSizeMatrix R;
    CFixedSizeMatrix Rt;
    CFixedSizeMatrix dR[3];
};

} // namespace Image
