// Dense matrices of doubles as rows of equal length; every shape is checked (internal errors from
// "fixedsizematrix"), and the product takes each column of the right operand once.
#pragma once
#include <initializer_list>
#include "fixedsizevector.h"

namespace Image {

class CFixedSizeMatrix {
public:
    // No rows: a result that an operation fills.
    CFixedSizeMatrix() = default;
    // rows × columns zeros; note the order: columns first.
    CFixedSizeMatrix(int columns, int rows);
    CFixedSizeMatrix(std::initializer_list<CFixedSizeVector> rowList);

    int GetRowCount() const { return rows.Size(); }
    // From the first row: a matrix without rows is an internal error.
    int GetColumnCount() const;
    CFixedSizeVector& operator[](int i) { return rows[i]; }
    const CFixedSizeVector& operator[](int i) const { return rows[i]; }

    void GetColumn(CFixedSizeVector& column, int j) const;
    void SetIdentity();
    CFixedSizeMatrix& Add(const CFixedSizeMatrix& other);
    CFixedSizeMatrix& Multiply(const CFixedSizeMatrix& other);
    CFixedSizeMatrix& operator+=(const CFixedSizeMatrix& other) { return Add(other); }
    CFixedSizeMatrix& operator*=(const CFixedSizeMatrix& other) { return Multiply(other); }

    static void CopyTo(const CFixedSizeMatrix& source, CFixedSizeMatrix& destination);

private:
    LObj::CArray<CFixedSizeVector> rows;
};

CFixedSizeMatrix AddMatrices(const CFixedSizeMatrix& a, const CFixedSizeMatrix& b);
CFixedSizeMatrix SubtractMatrices(const CFixedSizeMatrix& a, const CFixedSizeMatrix& b);
CFixedSizeMatrix NegateMatrix(const CFixedSizeMatrix& a);
// Also serves s · A.
CFixedSizeMatrix MultiplyMatrixByScalar(const CFixedSizeMatrix& a, double s);
CFixedSizeMatrix MultiplyMatrices(const CFixedSizeMatrix& a, const CFixedSizeMatrix& b);
CFixedSizeVector MultiplyMatrixVector(const CFixedSizeMatrix& a, const CFixedSizeVector& v);
CFixedSizeMatrix DivideMatrixByScalar(const CFixedSizeMatrix& a, double s);

} // namespace Image
