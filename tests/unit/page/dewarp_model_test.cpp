// The dewarping model: the rotation's derivative, projection both ways, the arc-length table, and the loss
// function's Jacobian against finite differences of its residuals.
#include <cmath>
#include <random>
#include <gtest/gtest.h>
#include "math/levenbergmarquardtalgorithm.h"
#include "page/dewarplossfunction.h"
#include "testreports.h"

namespace {

using namespace Image;

// Checks the dewarping model layer by layer, comparing each result with one obtained another way:
// central differences for derivatives, a round trip for projection, closed-form lengths for the
// arc table. ModelOf turns seven numbers into a model with a fixed focal length, and seven zeros
// give the flat model that several tests start from. Changes to a pose take effect through
// UpdateRotation, and changes to a loss function through SetParams, so both are called before
// results are read. Random inputs use fixed seeds, which makes a failing trial repeatable.
CFixedSizeVector Parameters(std::initializer_list<double> values)
{
    return CFixedSizeVector(values);
}

CDewarpModel ModelOf(const CFixedSizeVector& p)
{
    CDewarpModel model;
    model.Focal = 1000.0;
    SetDewarpModelParameters(model, p);
    return model;
}

// With h = 1e-6 the truncation error of a central difference is around 1e-12 and its rounding
// error around 1e-10, so the 1e-8 tolerance leaves room for both.
TEST(DewarpRotationTest, DerivativeMatchesCentralDifferences)
{
    std::mt19937 random(7);
    std::uniform_real_distribution<double> angle(-0.6, 0.6);
    for (int trial = 0; trial < 20; ++trial) {
        CDewarpingParams pose;
        for (int i = 0; i < 3; ++i) {
            pose.Omega[i] = angle(random);
        }
        pose.UpdateRotation();
        const double h = 1e-6;
        for (int i = 0; i < 3; ++i) {
            CDewarpingParams plus = pose, minus = pose;
            plus.Omega[i] += h;
            minus.Omega[i] -= h;
            // Without these updates both copies would keep the rotation of the unshifted pose and
            // every difference would be zero.
            plus.UpdateRotation();
            minus.UpdateRotation();
            for (int r = 0; r < 3; ++r) {
                for (int c = 0; c < 3; ++c) {
                    EXPECT_NEAR(pose.dR[i][r][c], (plus.R[r][c] - minus.R[r][c]) / (2 * h), 1e-8);
                    EXPECT_DOUBLE_EQ(pose.Rt[r][c], pose.R[c][r]);
                }
            }
        }
    }
}

TEST(DewarpRotationTest, ZeroVectorGivesIdentityAndGenerators)
{
    // No UpdateRotation call here: a default-constructed pose must already hold the identity and
    // its derivatives. Each e[i] is the cross-product matrix of axis i, so e[2] has -1 at row 0,
    // column 1 and 1 at row 1, column 0.
    const CDewarpingParams pose;
    const double e[3][3][3] = { { { 0, 0, 0 }, { 0, 0, -1 }, { 0, 1, 0 } }, { { 0, 0, 1 }, { 0, 0, 0 }, { -1, 0, 0 } },
        { { 0, -1, 0 }, { 1, 0, 0 }, { 0, 0, 0 } } };
    for (int r = 0; r < 3; ++r) {
        for (int c = 0; c < 3; ++c) {
            EXPECT_EQ(pose.R[r][c], r == c ? 1.0 : 0.0);
            for (int i = 0; i < 3; ++i) {
                EXPECT_EQ(pose.dR[i][r][c], e[i][r][c]);
            }
        }
    }
}

// With all parameters zero the point lands on the plane Z = 0 with both signs flipped: (123, -45)
// becomes (-123, 45).
TEST(DewarpProjectionTest, FlatModelMirrorsThePoint)
{
    const CDewarpModel model = ModelOf(CFixedSizeVector(7));
    const double points[][2] = { { 0, 0 }, { 123, -45 }, { -500, 700 } };
    for (const auto& xy : points) {
        CDewarpLinePoint p;
        p.x = xy[0];
        p.y = xy[1];
        BackProjectDewarpPoint(p, model);
        EXPECT_DOUBLE_EQ(p.X, -xy[0]);
        EXPECT_DOUBLE_EQ(p.Y, -xy[1]);
        EXPECT_EQ(p.Z, 0.0);
    }
}

TEST(DewarpProjectionTest, BackProjectionThenProjectionReturnsThePoint)
{
    const CDewarpModel model = ModelOf(Parameters({ 0.05, -0.03, 0.01, 0.02, 1e-4, -2e-7, 1e-10 }));
    const double points[][2] = { { 0, 0 }, { 300, -200 }, { -600, 450 }, { 10, 800 } };
    for (const auto& xy : points) {
        CDewarpLinePoint p;
        p.x = xy[0];
        p.y = xy[1];
        BackProjectDewarpPoint(p, model);
        // The back-projected point must lie on the curved surface, which the round trip alone
        // would not prove.
        EXPECT_NEAR(model.Surface.Profile.Evaluate(p.X), p.Z, 1e-6);
        // Only the space coordinates are carried over, so q.x and q.y can come from nowhere but
        // the projection.
        CDewarpLinePoint q;
        q.X = p.X;
        q.Y = p.Y;
        q.Z = p.Z;
        ProjectDewarpPoint(q, model);
        EXPECT_NEAR(q.x, xy[0], 1e-6);
        EXPECT_NEAR(q.y, xy[1], 1e-6);
    }
}

TEST(DewarpProjectionTest, FocalBelowTheLimitIsRefused)
{
    CDewarpModel model = ModelOf(CFixedSizeVector(7));
    model.Focal = 1e-9;
    CDewarpLinePoint p;
    EXPECT_INTERNAL_ERROR(ProjectDewarpPoint(p, model), "dewarpcoordsconverter", 58);
}

TEST(DewarpArcLengthTest, GrowsToTheFirstPositionBeyondThenAnswersFromTheTable)
{
    CArcLengthTable table;
    // Entries are 0.005 apart. The first request grows the table until it passes 1.0012 and
    // returns the entry just reached, number 201 at 1.005; with entry 0 that makes 202. The same
    // request repeated finds the table long enough and returns entry 200, at 1.0.
    const double first = table.GetArcLength(1.0012);
    EXPECT_EQ(table.GetEntryCount(), 202);
    EXPECT_NEAR(first, 1.005, 1e-9);
    const double again = table.GetArcLength(1.0012);
    EXPECT_EQ(again, table.GetEntry(200));
    EXPECT_NEAR(again, 1.0, 1e-9);
    EXPECT_NEAR(table.GetArcLength(-0.5), -0.5, 1e-9);
    const double zero = table.GetArcLength(0);
    EXPECT_EQ(zero, 0.0);
    // Zero comes back as negative zero, which the equality above cannot tell from positive zero.
    EXPECT_TRUE(std::signbit(zero));
    CArcLengthTable fresh;
    EXPECT_TRUE(std::signbit(fresh.GetPosition(0)));
    // Within one step at or above the position: the first entry past it, or the first reached beyond it.
    EXPECT_NEAR(table.GetPosition(0.7), 0.7025, 0.0026);
    EXPECT_NEAR(fresh.GetPosition(-2.0), -2.0025, 0.0026);
}

TEST(DewarpArcLengthTest, CurvedProfileIsLongerThanItsChord)
{
    // The fourth parameter is the profile's linear coefficient. A run of 10 gives an arc of about
    // 11.18, and the tolerance of 0.01 allows for the table's step.
    CDewarpModel model = ModelOf(Parameters({ 0, 0, 0, 0.5, 0, 0, 0 }));
    // Z = 0.5·X: the arc is √1.25 times the run.
    EXPECT_NEAR(model.Surface.ArcLength.GetArcLength(10.0), 10.0 * std::sqrt(1.25), 0.01);
    EXPECT_NEAR(model.Surface.ArcLength.GetPosition(10.0 * std::sqrt(1.25)), 10.0, 0.01);
}

// Lines of a few points each, set A roughly vertical, set B roughly horizontal.
void MakeLines(std::mt19937& random, CDewarpLineSet& a, CDewarpLineSet& b)
{
    // Neighbouring points are 250 apart, so a jitter of at most 15 at each end leaves at least 220
    // between them along the line: no segment collapses or reverses.
    std::uniform_real_distribution<double> jitter(-15, 15);
    for (int l = 0; l < 3; ++l) {
        CDewarpLine vertical, horizontal;
        for (int j = 0; j < 5; ++j) {
            CDewarpLinePoint p;
            p.x = -400 + 400 * l + jitter(random);
            p.y = -500 + 250 * j + jitter(random);
            vertical.Add(p);
            CDewarpLinePoint q;
            q.x = -500 + 250 * j + jitter(random);
            q.y = -400 + 400 * l + jitter(random);
            horizontal.Add(q);
        }
        a.Add(vertical);
        b.Add(horizontal);
    }
}

TEST(DewarpLossTest, JacobianMatchesFiniteDifferencesOfTheResiduals)
{
    std::mt19937 random(11);
    std::uniform_real_distribution<double> unit(-1, 1);
    // Each parameter gets its own range, as the later ones multiply higher powers of the position
    // and must be far smaller.
    const double scales[7] = { 0.1, 0.1, 0.1, 0.05, 2e-4, 2e-7, 2e-10 };
    for (int trial = 0; trial < 8; ++trial) {
        CFixedSizeVector p(7);
        for (int i = 0; i < 7; ++i) {
            p[i] = scales[i] * unit(random);
        }
        CDewarpLineSet a, b;
        MakeLines(random, a, b);
        CDewarpLossFunction loss(a, b, ModelOf(CFixedSizeVector(7)));
        // The constructor empties the caller's set, so new lines are made for each trial.
        EXPECT_TRUE(a.IsEmpty());
        loss.SetParams(p);
        CFixedSizeMatrix jacobian;
        // The Jacobian is taken at p before the loop below moves the same loss function to shifted
        // parameters.
        loss.GetJacobian(jacobian);
        CFixedSizeVector residuals;
        loss.GetResiduals(residuals);
        ASSERT_EQ(jacobian.GetRowCount(), 7);
        // Rows are parameters and columns are residuals, one per segment: two sets of three lines
        // with four segments each give 24.
        ASSERT_EQ(jacobian.GetColumnCount(), 24);
        for (int i = 0; i < 7; ++i) {
            // The step follows the parameter's range; one fixed step of 1e-6 would be 5000 times
            // the whole range of the last parameter.
            const double h = scales[i] * 1e-5;
            CFixedSizeVector plus = p, minus = p;
            plus[i] += h;
            minus[i] -= h;
            CFixedSizeVector rPlus, rMinus;
            loss.SetParams(plus);
            loss.GetResiduals(rPlus);
            loss.SetParams(minus);
            loss.GetResiduals(rMinus);
            for (int k = 0; k < residuals.Size(); ++k) {
                const double numeric = (rPlus[k] - rMinus[k]) / (2 * h);
                // Rounding noise in the residuals is divided by 2h, so the absolute allowance
                // grows as the scale shrinks: 1e-6 for a scale of 0.1, 500 for 2e-10.
                EXPECT_NEAR(jacobian[i][k], numeric, 1e-4 * std::fabs(numeric) + 1e-7 / scales[i])
                    << "parameter " << i << " residual " << k;
            }
        }
    }
}

TEST(DewarpLossTest, StraightAxisParallelLinesHaveZeroResidualsOnTheFlatModel)
{
    CDewarpLineSet a, b;
    for (int l = 0; l < 2; ++l) {
        CDewarpLine vertical, horizontal;
        for (int j = 0; j < 3; ++j) {
            CDewarpLinePoint p;
            p.x = -100 + 200 * l;
            p.y = -100 + 100 * j;
            vertical.Add(p);
            // Swapping the coordinates turns the vertical line's point into the horizontal line's:
            // (-100, 100) becomes (100, -100).
            std::swap(p.x, p.y);
            horizontal.Add(p);
        }
        a.Add(vertical);
        b.Add(horizontal);
    }
    CDewarpLine repeated;
    repeated.Add(b[0][0]);
    repeated.Add(b[0][0]);
    b.Add(repeated);
    CDewarpLine single;
    single.Add(b[0][1]);
    b.Add(single);
    CDewarpLossFunction loss(a, b, ModelOf(CFixedSizeVector(7)));
    CFixedSizeVector residuals;
    loss.GetResiduals(residuals);
    // Four straight lines of three points give 8 residuals, the repeated point's zero-length
    // segment adds a ninth, and the single point adds none.
    ASSERT_EQ(residuals.Size(), 9);
    for (int k = 0; k < 9; ++k) {
        EXPECT_EQ(residuals[k], 0.0);
    }
    CFixedSizeMatrix jacobian;
    loss.GetJacobian(jacobian);
    for (int i = 0; i < 7; ++i) {
        EXPECT_EQ(jacobian[i][8], 0.0); // the repeated point's segment
    }
    CFixedSizeVector p;
    // The solver gets its own copy of the loss function through the CPtr. The residuals are
    // already zero at the start, so the solution must stay at exactly zero, and p, passed in
    // empty, receives it.
    LevenbergMarquardtSolve(LObj::CPtr<ILMFunction>(new CDewarpLossFunction(loss)), p);
    for (int i = 0; i < 7; ++i) {
        EXPECT_EQ(p[i], 0.0);
    }
}

TEST(DewarpLossTest, SetParamsTakesExactlySevenValues)
{
    CDewarpLineSet a, b;
    std::mt19937 random(3);
    MakeLines(random, a, b);
    CDewarpLossFunction loss(a, b, ModelOf(CFixedSizeVector(7)));
    // Six and eight are the nearest wrong sizes on either side. The checks after them show that
    // the refused calls left a five-coefficient profile with a zero constant term.
    EXPECT_INTERNAL_ERROR(loss.SetParams(CFixedSizeVector(6)), "dewarplossfunction", 112);
    EXPECT_INTERNAL_ERROR(loss.SetParams(CFixedSizeVector(8)), "dewarplossfunction", 112);
    EXPECT_EQ(loss.GetModel().Surface.Profile.Size(), 5);
    EXPECT_EQ(loss.GetModel().Surface.Profile[0], 0.0);
}

} // namespace
