// Vectors, matrices and polynomials: the shape checks by line, products, and Newton's root finder.
#include <cmath>
#include <gtest/gtest.h>
#include "math/fixedsizematrix.h"
#include "math/polynomial.h"
#include "testreports.h"

namespace {

using namespace Image;

// Checks the arithmetic of vectors, matrices and polynomials on small whole numbers, so that
// results can mostly be compared exactly. Matrix results go through one helper that compares the
// shape and then the elements. The refusal cases pair operands so that a particular check is the
// one that fails, and the polynomial cases store coefficients from the constant term upwards.
void ExpectMatrix(const CFixedSizeMatrix& m, std::initializer_list<std::initializer_list<double>> expected)
{
    // A failed ASSERT leaves only this helper, and the calling test goes on. Checking the shape
    // first keeps m[i][j] within range.
    ASSERT_EQ(static_cast<int>(expected.size()), m.GetRowCount());
    int i = 0;
    for (const auto& row : expected) {
        ASSERT_EQ(static_cast<int>(row.size()), m.GetColumnCount());
        int j = 0;
        for (double v : row) {
            EXPECT_EQ(v, m[i][j]) << "at " << i << ", " << j;
            ++j;
        }
        ++i;
    }
}

TEST(MatricesTest, VectorOperationsAndTheirChecks)
{
    const CFixedSizeVector a{ 1, 2, 3 };
    const CFixedSizeVector b{ 4, 5, 6 };
    EXPECT_EQ(32.0, DotProduct(a, b));
    EXPECT_EQ(9.0, AddVectors(a, b)[2]);
    EXPECT_EQ(-3.0, SubtractVectors(a, b)[0]);
    EXPECT_EQ(-2.0, NegateVector(a)[1]);
    EXPECT_EQ(6.0, MultiplyScalarByVector(2, a)[2]);
    EXPECT_EQ(0.5, DivideVectorByScalar(a, 2)[0]);
    EXPECT_EQ(1.0, a[0]); // operands unchanged
    EXPECT_EQ(3, CFixedSizeVector(3).Size());
    // A vector made by size starts with zeros.
    EXPECT_EQ(0.0, CFixedSizeVector(3)[2]);

    const CFixedSizeVector shorter{ 1, 2 };
    CFixedSizeVector v{ 1, 2 };
    EXPECT_INTERNAL_ERROR(CFixedSizeVector(0), "fixedsizevector", 18);
    EXPECT_INTERNAL_ERROR(AddVectors(a, shorter), "fixedsizevector", 65);
    EXPECT_INTERNAL_ERROR(SubtractVectors(a, shorter), "fixedsizevector", 65);
    EXPECT_INTERNAL_ERROR(DotProduct(a, shorter), "fixedsizevector", 125);
    EXPECT_INTERNAL_ERROR(v /= 0.0, "fixedsizevector", 89);
    // NaN is refused as a divisor just as zero is.
    EXPECT_INTERNAL_ERROR(v /= NAN, "fixedsizevector", 89);
    EXPECT_INTERNAL_ERROR(DivideVectorByScalar(v, 0.0), "fixedsizevector", 89);
}

TEST(MatricesTest, ProductsAndShapes)
{
    const CFixedSizeMatrix a{ { 1, 2, 3 }, { 4, 5, 6 } };
    const CFixedSizeMatrix b{ { 7, 8 }, { 9, 10 }, { 11, 12 } };
    // The first element is 1 * 7 + 2 * 9 + 3 * 11 = 58.
    ExpectMatrix(MultiplyMatrices(a, b), { { 58, 64 }, { 139, 154 } });
    ExpectMatrix(a, { { 1, 2, 3 }, { 4, 5, 6 } });
    const CFixedSizeVector product = MultiplyMatrixVector(a, CFixedSizeVector{ 1, 0, -1 });
    EXPECT_EQ(-2.0, product[0]);
    EXPECT_EQ(-2.0, product[1]);

    // Columns first, then rows.
    const CFixedSizeMatrix shaped(3, 2);
    EXPECT_EQ(2, shaped.GetRowCount());
    EXPECT_EQ(3, shaped.GetColumnCount());

    ExpectMatrix(SubtractMatrices(a, a), { { 0, 0, 0 }, { 0, 0, 0 } });
    ExpectMatrix(NegateMatrix(a), { { -1, -2, -3 }, { -4, -5, -6 } });
    ExpectMatrix(AddMatrices(a, a), { { 2, 4, 6 }, { 8, 10, 12 } });
    ExpectMatrix(MultiplyMatrixByScalar(a, 0.5), { { 0.5, 1, 1.5 }, { 2, 2.5, 3 } });
    ExpectMatrix(DivideMatrixByScalar(a, 2), { { 0.5, 1, 1.5 }, { 2, 2.5, 3 } });
    CFixedSizeVector column;
    // The column vector starts empty and takes its size from the matrix's row count.
    b.GetColumn(column, 1);
    EXPECT_EQ(3, column.Size());
    EXPECT_EQ(12.0, column[2]);

    CFixedSizeMatrix identity(3, 3);
    // A stray value off the diagonal shows that SetIdentity clears the other elements too.
    identity[1][2] = 5;
    identity.SetIdentity();
    ExpectMatrix(identity, { { 1, 0, 0 }, { 0, 1, 0 }, { 0, 0, 1 } });
    CFixedSizeMatrix copy;
    CFixedSizeMatrix::CopyTo(a, copy);
    ExpectMatrix(copy, { { 1, 2, 3 }, { 4, 5, 6 } });
    // Copying a matrix onto itself must not empty it.
    CFixedSizeMatrix::CopyTo(copy, copy);
    EXPECT_EQ(2, copy.GetRowCount());

    CFixedSizeMatrix wide(3, 2);
    // The failing additions need an operand that can change, so they work on a copy of a.
    CFixedSizeMatrix c(a);
    const CFixedSizeMatrix empty;
    // Two rows by three columns cannot multiply itself: three columns meet two rows.
    EXPECT_INTERNAL_ERROR(MultiplyMatrices(a, a), "fixedsizematrix", 136);
    EXPECT_INTERNAL_ERROR(wide.SetIdentity(), "fixedsizematrix", 104);
    EXPECT_INTERNAL_ERROR(empty.GetColumnCount(), "fixedsizematrix", 65);
    EXPECT_INTERNAL_ERROR(NegateMatrix(empty), "fixedsizematrix", 65);
    EXPECT_INTERNAL_ERROR(CFixedSizeMatrix(0, 2), "fixedsizematrix", 21);
    EXPECT_INTERNAL_ERROR(CFixedSizeMatrix(2, 0), "fixedsizematrix", 22);
    EXPECT_INTERNAL_ERROR(CFixedSizeMatrix({}), "fixedsizematrix", 37);
    EXPECT_INTERNAL_ERROR(CFixedSizeMatrix({ CFixedSizeVector{ 1, 2 }, CFixedSizeVector{ 1 } }), "fixedsizematrix", 43);
    EXPECT_INTERNAL_ERROR(c += b, "fixedsizematrix", 120);
    // The column counts agree here, so the first check passes and the row check must catch the
    // difference.
    EXPECT_INTERNAL_ERROR(c += CFixedSizeMatrix(3, 3), "fixedsizematrix", 121);
    EXPECT_INTERNAL_ERROR(MultiplyMatrixVector(a, CFixedSizeVector{ 1, 2 }), "fixedsizematrix", 200);
}

CPolynomial operator+(CPolynomial p, const CPolynomial& q)
{
    // p is already a copy, so adding into it leaves both operands unchanged.
    return p += q;
}

TEST(MatricesTest, PolynomialOperations)
{
    const CPolynomial sum = CPolynomial{ 1, 1 } + CPolynomial{ 2, 3, 1 };
    // (1 + x)(1 - x) = 1 - x², and the zero middle coefficient is kept.
    const CPolynomial product = MultiplyPolynomials(CPolynomial{ 1, 1 }, CPolynomial{ 1, -1 });
    struct CCase {
        CPolynomial P;
        std::initializer_list<double> Coefficients;
    };
    // The derivative of a constant has no coefficients at all, and neither has a product with an
    // empty polynomial.
    const CCase cases[] = {
        { sum, { 3, 4, 1 } },
        { product, { 1, 0, -1 } },
        { CPolynomial{ 5 }.GetDerivative(), {} },
        { CPolynomial{ 1, 2, 3 }.GetDerivative(), { 2, 6 } },
        { NegatePolynomial(CPolynomial{ 0, 2 }), { -0.0, -2 } },
        { MultiplyPolynomials(CPolynomial(), CPolynomial{ 1, 2 }), {} },
    };
    for (const CCase& c : cases) {
        ASSERT_EQ(static_cast<int>(c.Coefficients.size()), c.P.Size());
        int i = 0;
        for (double v : c.Coefficients) {
            EXPECT_EQ(v, c.P[i]);
            // EXPECT_EQ treats 0.0 and -0.0 as equal, so the sign needs its own check; negating {
            // 0, 2 } must give -0.0 first.
            EXPECT_EQ(std::signbit(v), std::signbit(c.P[i]));
            ++i;
        }
    }
    // A polynomial without coefficients evaluates to zero.
    EXPECT_EQ(0.0, (CPolynomial{ 5 }).GetDerivative().Evaluate(3));
    EXPECT_EQ(17.0, (CPolynomial{ 1, 0, 1 }).Evaluate(4));
    EXPECT_EQ(0.0, CPolynomial().Evaluate(2));
}

TEST(MatricesTest, NewtonRootFinder)
{
    // The polynomial is x² - 4, and starting from 3 leads to the positive root.
    EXPECT_NEAR(2.0, (CPolynomial{ -4, 0, 1 }).FindRootNewton(3), 1e-12);
    // 1 + x² has no real root and its slope at 0 is zero, so no step can be taken and the start
    // comes back.
    EXPECT_EQ(0.0, (CPolynomial{ 1, 0, 1 }).FindRootNewton(0));
    // For a straight line one step is exact: 0 - (-6) / 2 = 3.
    EXPECT_EQ(3.0, (CPolynomial{ -6, 2 }).FindRootNewton(0));
}

} // namespace
