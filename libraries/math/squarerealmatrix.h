// A square matrix of doubles, its elements row by row in one contiguous array; size below 1 is an
// internal error ("squarerealmatrix", 89; 97 for a copy).
#pragma once
#include <loamobj/fastarray.h>

namespace Image {

class CSquareRealMatrix {
public:
    explicit CSquareRealMatrix(int size);
    CSquareRealMatrix(const CSquareRealMatrix& other);
    CSquareRealMatrix& operator=(const CSquareRealMatrix& other) = default;

    int Size() const { return size; }
    double* Row(int i) { return &elements[i * size]; }
    const double* Row(int i) const { return &elements[i * size]; }
    double& operator()(int i, int j) { return elements[i * size + j]; }
    double operator()(int i, int j) const { return elements[i * size + j]; }

private:
    int size = 0;
    LObj::CFastArray<double, 1> elements;
};

} // namespace Image
