// Square matrices of doubles.
#include "squarerealmatrix.h"

namespace Image {

// Sizes and copies the row-by-row storage, in which n = 3 takes 9 elements; a refused size leaves
// the matrix at size 0, which the copy constructor refuses in turn.
CSquareRealMatrix::CSquareRealMatrix(int n)
{
    if (n < 1) {
        LObj::GenerateInternalError("squarerealmatrix", 89);
        return;
    }
    size = n;
    elements.SetSize(n * n);
}

CSquareRealMatrix::CSquareRealMatrix(const CSquareRealMatrix& other)
{
    if (other.size < 1) {
        LObj::GenerateInternalError("squarerealmatrix", 97);
        return;
    }
    size = other.size;
    elements = other.elements;
}

} // namespace Image
