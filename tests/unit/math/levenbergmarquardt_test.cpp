// The Levenberg–Marquardt solver, the linear solve with pivoting, and the 3 × 3 inverse.
#include <cmath>
#include <gtest/gtest.h>
#include "math/levenbergmarquardtalgorithm.h"
#include "math/linearalgebra.h"
#include "testreports.h"

namespace {

using namespace Image;

// r = p − c with J the unit matrix; optionally one Jacobian row all zeros.
class CShiftFunction : public ILMFunction {
public:
    // A zeroRow of -1 leaves the Jacobian intact; any other value must be a valid parameter index.
    CShiftFunction(const CFixedSizeVector& target, int zeroRow = -1) : target(target), current(target.Size()), zeroRow(zeroRow) {}
    int GetParamCount() override { return target.Size(); }
    void SetParams(const CFixedSizeVector& parameters) override
    {
        // GetResiduals works from this stored copy, so parameters have to be set before the
        // residuals mean anything.
        current = parameters;
        ++setCount;
    }
    void GetResiduals(CFixedSizeVector& residuals) override { residuals = SubtractVectors(current, target); }
    void GetJacobian(CFixedSizeMatrix& jacobian) override
    {
        // The matrix passed in may have any shape, so it is replaced before being filled.
        jacobian = CFixedSizeMatrix(target.Size(), target.Size());
        jacobian.SetIdentity();
        if (zeroRow >= 0) {
            jacobian[zeroRow][zeroRow] = 0;
        }
    }
    // Tests read this to count the parameter sets tried, the starting one included.
    int setCount = 0;

private:
    CFixedSizeVector target;
    CFixedSizeVector current;
    int zeroRow;
};

TEST(LevenbergMarquardtTest, ShiftConvergesInSixSteps)
{
    const CFixedSizeVector c{ 1, 2, 3 };
    const LObj::CPtr<CShiftFunction> function = new CShiftFunction(c);
    // The vector is left empty: the solver gives it its size and starts from zeros.
    CFixedSizeVector parameters;
    // The second pointer shares the object, so setCount can still be read after the solve.
    LevenbergMarquardtSolve(LObj::CPtr<ILMFunction>(function.Ptr()), parameters);
    // One call sets the start and six more follow, one for each step.
    EXPECT_EQ(7, function->setCount);
    double expected = 1;
    for (int k = 0; k < 6; ++k) {
        // With a unit Jacobian and a damping of 0.01 a step covers 1 / 1.01 of the remaining
        // distance and leaves 0.01 / 1.01 of it. After six steps about 9.4e-13 of the start
        // distance remains, which for the target 3 is 2.8e-12, just within the first tolerance
        // below. The second tolerance is tight enough to tell six steps from five.
        expected *= 0.01 / 1.01;
    }
    for (int i = 0; i < 3; ++i) {
        EXPECT_NEAR(c[i], parameters[i], 3e-12);
        EXPECT_NEAR(c[i] * (1 - expected), parameters[i], 1e-15);
    }
}

TEST(LevenbergMarquardtTest, AtTheMinimumNoStepIsTaken)
{
    const LObj::CPtr<CShiftFunction> function = new CShiftFunction(CFixedSizeVector{ 0, 0 });
    // The fives are not used as a start: the solver begins at zero, which is already the target,
    // so it sets parameters once and returns zeros.
    CFixedSizeVector parameters{ 5, 5 };
    LevenbergMarquardtSolve(LObj::CPtr<ILMFunction>(function.Ptr()), parameters);
    EXPECT_EQ(1, function->setCount);
    EXPECT_EQ(0.0, parameters[0]);
    EXPECT_EQ(2, parameters.Size());
}

TEST(LevenbergMarquardtTest, ZeroJacobianRowIsSingular)
{
    // The zeroed entry leaves a zero row and column in the product of the Jacobian with its
    // transpose, and the damping does not lift it, so the linear solve has no pivot there.
    const LObj::CPtr<CShiftFunction> function = new CShiftFunction(CFixedSizeVector{ 1, 2 }, 1);
    CFixedSizeVector parameters;
    EXPECT_CHECK_ERROR(LevenbergMarquardtSolve(LObj::CPtr<ILMFunction>(function.Ptr()), parameters),
        L"ERR_IMAGE_MATH_LA_SINGULAR_MATRIX", L"");
}

// The default gradient checks the Jacobian's shape against the residuals and the parameter count.
class CMisshapenFunction : public ILMFunction {
public:
    CMisshapenFunction(int columns, int rows) : columns(columns), rows(rows) {}
    int GetParamCount() override { return 2; }
    void SetParams(const CFixedSizeVector&) override {}
    void GetResiduals(CFixedSizeVector& residuals) override { residuals = CFixedSizeVector{ 1, 1 }; }
    void GetJacobian(CFixedSizeMatrix& jacobian) override
    {
        // The sized constructor refuses zero rows, so the empty matrix stands for that case.
        jacobian = rows == 0 ? CFixedSizeMatrix() : CFixedSizeMatrix(columns, rows);
    }

private:
    int columns, rows;
};

TEST(LevenbergMarquardtTest, GradientShapeChecks)
{
    CFixedSizeVector gradient;
    EXPECT_INTERNAL_ERROR(CMisshapenFunction(2, 0).GetGradient(gradient), "fixedsizematrix", 65);
    // This call and the next get one dimension wrong each, so each reaches its own check.
    EXPECT_INTERNAL_ERROR(CMisshapenFunction(3, 2).GetGradient(gradient), "levenbergmarquardtalgorithm", 34);
    EXPECT_INTERNAL_ERROR(CMisshapenFunction(2, 3).GetGradient(gradient), "levenbergmarquardtalgorithm", 35);
    // The value is the sum of squared residuals, 1 + 1, and does not depend on the Jacobian's
    // shape.
    EXPECT_EQ(2.0, CMisshapenFunction(2, 2).GetValue());
}

TEST(LevenbergMarquardtTest, LinearSolvePivotsAndRefusesSingular)
{
    CSquareRealMatrix a(2);
    // The diagonal stays zero, so elimination works only after swapping rows. The equations read
    // x1 = 2 and x0 = 3.
    a(0, 1) = 1;
    a(1, 0) = 1;
    CFixedSizeVector x;
    SolveLinearSystemToVector(x, a, CFixedSizeVector{ 2, 3 });
    EXPECT_EQ(3.0, x[0]);
    EXPECT_EQ(2.0, x[1]);

    CSquareRealMatrix general(3);
    const double values[9] = { 2, 1, -1, -3, -1, 2, -2, 1, 2 };
    for (int k = 0; k < 9; ++k) {
        general(k / 3, k % 3) = values[k];
    }
    // x still has two elements from the solve above and is resized to three.
    SolveLinearSystemToVector(x, general, CFixedSizeVector{ 8, -11, -3 });
    EXPECT_NEAR(2.0, x[0], 1e-14);
    EXPECT_NEAR(3.0, x[1], 1e-14);
    EXPECT_NEAR(-1.0, x[2], 1e-14);

    // The second column stays zero, so no row swap can supply a pivot for it.
    CSquareRealMatrix singular(2);
    singular(0, 0) = 1;
    singular(1, 0) = 2;
    EXPECT_CHECK_ERROR(SolveLinearSystemToVector(x, singular, CFixedSizeVector{ 1, 1 }), L"ERR_IMAGE_MATH_LA_SINGULAR_MATRIX");
    CSquareRealMatrix notANumber(1);
    notANumber(0, 0) = NAN;
    EXPECT_CHECK_ERROR(SolveLinearSystemToVector(x, notANumber, CFixedSizeVector{ 1 }), L"ERR_IMAGE_MATH_LA_SINGULAR_MATRIX");
    LObj::CArray<double> b, solution;
    // Three right-hand values do not fit the 2 x 2 matrix.
    b.SetSize(3);
    EXPECT_INTERNAL_ERROR(SolveLinearSystem(a, b, solution), "linearalgebra", 195);
    EXPECT_INTERNAL_ERROR(CSquareRealMatrix(0), "squarerealmatrix", 89);
}

TEST(LevenbergMarquardtTest, InverseOf3x3)
{
    const double diagonal[9] = { 2, 0, 0, 0, 4, 0, 0, 0, 8 };
    double inverse[9];
    Invert3x3Matrix(inverse, diagonal);
    // These are powers of two, so the reciprocals are exact and can be compared without a
    // tolerance.
    const double expected[9] = { 0.5, 0, 0, 0, 0.25, 0, 0, 0, 0.125 };
    for (int k = 0; k < 9; ++k) {
        EXPECT_EQ(expected[k], inverse[k]);
    }
    // The determinant is -24 + 40 - 15 = 1, so the inverse consists of whole numbers and the
    // product below stays close to the unit matrix.
    const double m[9] = { 1, 2, 3, 0, 1, 4, 5, 6, 0 };
    Invert3x3Matrix(inverse, m);
    for (int i = 0; i < 3; ++i) {
        for (int j = 0; j < 3; ++j) {
            double sum = 0;
            for (int k = 0; k < 3; ++k) {
                sum += m[i * 3 + k] * inverse[k * 3 + j];
            }
            EXPECT_NEAR(i == j ? 1.0 : 0.0, sum, 1e-12);
        }
    }
    // The determinant is 1e-17, not exactly zero, yet it counts as singular.
    const double tiny[9] = { 1e-17, 0, 0, 0, 1, 0, 0, 0, 1 };
    const double notANumber[9] = { NAN, 0, 0, 0, 1, 0, 0, 0, 1 };
    EXPECT_INTERNAL_ERROR(Invert3x3Matrix(inverse, tiny), "linearalgebra", 39);
    EXPECT_INTERNAL_ERROR(Invert3x3Matrix(inverse, notANumber), "linearalgebra", 39);
}

} // namespace
