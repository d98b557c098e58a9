// The dewarping model's constant 3 × 3 matrices: the identity and the three generators of the cross-product
// matrix ([ω]× = ω0·E0 + ω1·E1 + ω2·E2). One instance lives in the module's static part (frame/registry.cpp).
#pragma once
#include "math/fixedsizematrix.h"

namespace Image {

struct CDewarpMatrices {
    CDewarpMatrices();

    CFixedSizeMatrix Identity;
    CFixedSizeMatrix Generators[3];
};

// The instance built at load.
const CDewarpMatrices& DewarpMatrices();

} // namespace Image
