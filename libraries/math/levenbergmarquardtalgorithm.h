// Least squares by damped Gauss–Newton steps: the normal matrix J·Jᵀ with its diagonal times 1.01, solved
// by elimination; every step is taken, until the gradient's root mean square is at most 1e-10 or after 100
// steps. A singular normal matrix raises "ERR_IMAGE_MATH_LA_SINGULAR_MATRIX" with the parameters as far
// as they had come.
#pragma once
#include "ilmfunction.h"

namespace Image {

void LevenbergMarquardtSolve(const LObj::CPtr<ILMFunction>& function, CFixedSizeVector& parameters);
double GetRootMeanSquare(const CFixedSizeVector& v);

} // namespace Image
