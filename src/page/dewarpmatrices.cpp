// The dewarping model's constant matrices.
#include "dewarpmatrices.h"

namespace Image {

// Fills in the constants of the rotation formulas; each generator is the derivative of the
// cross-product matrix by one component of ω.
CDewarpMatrices::CDewarpMatrices()
    : Identity(3, 3), Generators{ CFixedSizeMatrix{ { 0, 0, 0 }, { 0, 0, -1 }, { 0, 1, 0 } },
                          CFixedSizeMatrix{ { 0, 0, 1 }, { 0, 0, 0 }, { -1, 0, 0 } },
                          CFixedSizeMatrix{ { 0, -1, 0 }, { 1, 0, 0 }, { 0, 0, 0 } } }
{
    Identity.SetIdentity();
}

} // namespace Image
