// Dense matrices of doubles.
#include "fixedsizematrix.h"

namespace Image {

// Both sizes are checked before a row is added; zero columns or zero rows are refused.
CFixedSizeMatrix::CFixedSizeMatrix(int columns, int rowCount)
{
    if (columns <= 0) {
        LObj::GenerateInternalError("fixedsizematrix", 21);
        return;
    }
    if (rowCount < 1) {
        LObj::GenerateInternalError("fixedsizematrix", 22);
        return;
    }
    rows.SetBufferSize(rowCount);
    for (int i = 0; i < rowCount; ++i) {
        rows.Add(CFixedSizeVector(columns));
    }
}

CFixedSizeMatrix::CFixedSizeMatrix(std::initializer_list<CFixedSizeVector> rowList)
{
    if (rowList.size() == 0) {
        LObj::GenerateInternalError("fixedsizematrix", 37);
        return;
    }
    // Rows are compared with the first one. GetColumnCount reads the first row alone and relies on
    // this.
    for (const CFixedSizeVector& row : rowList) {
        if (row.Size() != rowList.begin()->Size()) {
            LObj::GenerateInternalError("fixedsizematrix", 43);
            return;
        }
        rows.Add(row);
    }
}

int CFixedSizeMatrix::GetColumnCount() const
{
    if (rows.IsEmpty()) {
        LObj::GenerateInternalError("fixedsizematrix", 65);
        return 0;
    }
    return rows[0].Size();
}

// column is replaced by a new vector of the right length, so its size on entry does not matter. j
// is not checked here.
void CFixedSizeMatrix::GetColumn(CFixedSizeVector& column, int j) const
{
    column = CFixedSizeVector(GetRowCount());
    for (int i = 0; i < GetRowCount(); ++i) {
        column[i] = rows[i][j];
    }
}

// Overwrites the elements in place and keeps the size; a matrix without rows already fails in
// GetColumnCount.
void CFixedSizeMatrix::SetIdentity()
{
    if (GetColumnCount() != GetRowCount()) {
        LObj::GenerateInternalError("fixedsizematrix", 104);
        return;
    }
    for (int i = 0; i < GetRowCount(); ++i) {
        for (int j = 0; j < GetRowCount(); ++j) {
            rows[i][j] = i == j ? 1.0 : 0.0;
        }
    }
}

CFixedSizeMatrix& CFixedSizeMatrix::Add(const CFixedSizeMatrix& other)
{
    if (GetColumnCount() != other.GetColumnCount()) {
        LObj::GenerateInternalError("fixedsizematrix", 120);
        return *this;
    }
    if (GetRowCount() != other.GetRowCount()) {
        LObj::GenerateInternalError("fixedsizematrix", 121);
        return *this;
    }
    // Row by row: rows before a mismatching one are already added when it fails.
    for (int i = 0; i < GetRowCount(); ++i) {
        rows[i] = AddVectors(rows[i], other.rows[i]);
    }
    return *this;
}

CFixedSizeMatrix& CFixedSizeMatrix::Multiply(const CFixedSizeMatrix& other)
{
    if (GetColumnCount() != other.GetRowCount()) {
        LObj::GenerateInternalError("fixedsizematrix", 136);
        return *this;
    }
    // Built apart because the old rows are needed again for the next column, and because other may
    // be this matrix. 2 rows of 3 times 3 rows of 4 gives 2 rows of 4, passed here as (4, 2).
    CFixedSizeMatrix product(other.GetColumnCount(), GetRowCount());
    CFixedSizeVector column;
    for (int j = 0; j < other.GetColumnCount(); ++j) {
        // Copied once per column and reused for the rows, so that DotProduct gets two vectors.
        other.GetColumn(column, j);
        for (int i = 0; i < GetRowCount(); ++i) {
            product.rows[i][j] = DotProduct(rows[i], column);
        }
    }
    rows = std::move(product.rows);
    return *this;
}

void CFixedSizeMatrix::CopyTo(const CFixedSizeMatrix& source, CFixedSizeMatrix& destination)
{
    // Without this test DeleteAll would empty the source before it is copied.
    if (&source == &destination) {
        return;
    }
    destination.rows.DeleteAll();
    for (const CFixedSizeVector& row : source.rows) {
        destination.rows.Add(row);
    }
}

CFixedSizeMatrix AddMatrices(const CFixedSizeMatrix& a, const CFixedSizeMatrix& b)
{
    CFixedSizeMatrix sum(a);
    sum += b;
    return sum;
}

// Adds the negated b, so shape errors come from Add; a b without rows fails earlier, in
// NegateMatrix.
CFixedSizeMatrix SubtractMatrices(const CFixedSizeMatrix& a, const CFixedSizeMatrix& b)
{
    return AddMatrices(a, NegateMatrix(b));
}

CFixedSizeMatrix NegateMatrix(const CFixedSizeMatrix& a)
{
    CFixedSizeMatrix result(a.GetColumnCount(), a.GetRowCount());
    for (int i = 0; i < a.GetRowCount(); ++i) {
        result[i] = NegateVector(a[i]);
    }
    return result;
}

CFixedSizeMatrix MultiplyMatrixByScalar(const CFixedSizeMatrix& a, double s)
{
    // The copy supplies the row count, so a matrix without rows gives one without rows, where
    // NegateMatrix asks for the column count and raises an error.
    CFixedSizeMatrix result(a);
    for (int i = 0; i < a.GetRowCount(); ++i) {
        result[i] = MultiplyVectorByScalar(a[i], s);
    }
    return result;
}

CFixedSizeMatrix MultiplyMatrices(const CFixedSizeMatrix& a, const CFixedSizeMatrix& b)
{
    CFixedSizeMatrix product(a);
    product *= b;
    return product;
}

// One dot product per row: 2 rows of 3 and a vector of 3 give a vector of 2. On a mismatch v
// itself is the result after the error.
CFixedSizeVector MultiplyMatrixVector(const CFixedSizeMatrix& a, const CFixedSizeVector& v)
{
    if (a.GetColumnCount() != v.Size()) {
        LObj::GenerateInternalError("fixedsizematrix", 200);
        return v;
    }
    CFixedSizeVector result(a.GetRowCount());
    for (int i = 0; i < a.GetRowCount(); ++i) {
        result[i] = DotProduct(a[i], v);
    }
    return result;
}

// Divides the rows of a copy, so a stays unchanged.
CFixedSizeMatrix DivideMatrixByScalar(const CFixedSizeMatrix& a, double s)
{
    CFixedSizeMatrix result(a);
    for (int i = 0; i < a.GetRowCount(); ++i) {
        result[i] /= s;
    }
    return result;
}

} // namespace Image
