// Linear solves by Gaussian elimination with partial pivoting, and the inverse of a 3 × 3 matrix.
// A singular system raises "ERR_IMAGE_MATH_LA_SINGULAR_MATRIX".
#pragma once
#include <loamobj/array.h>
#include "fixedsizevector.h"
#include "squarerealmatrix.h"

namespace Image {

// x = the solution of A·x = b; b must have A's size ("linearalgebra", 195).
void SolveLinearSystem(const CSquareRealMatrix& a, const LObj::CArray<double>& b, LObj::CArray<double>& x);
void SolveLinearSystemToVector(CFixedSizeVector& x, const CSquareRealMatrix& a, const CFixedSizeVector& b);
// Both row-major; |det| below the double epsilon, or not a number, is an internal error ("linearalgebra", 39).
void Invert3x3Matrix(double inverse[9], const double m[9]);

} // namespace Image
