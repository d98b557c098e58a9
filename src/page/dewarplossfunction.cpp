// The dewarping loss: back-projection of every traced point, segment residuals and their analytic gradients.
#include "dewarplossfunction.h"
#include <cfloat>
#include <cmath>

namespace Image {

namespace {

// Keeps one residual and one gradient of seven entries per line segment, recomputed in full
// whenever the parameters change. A change goes first into the model, then every point is
// back-projected, and then the segments are differenced. The gradients read the ray parameter and
// page position left in the points, so that order must hold. The number of residuals is fixed at
// construction from the number of points, a line of n points giving n − 1.
int CountSegments(const CDewarpLineSet& set)
{
    int n = 0;
    for (const CDewarpLine& line : set) {
        n += line.Size() - 1;
    }
    return n;
}

} // namespace

CDewarpLossFunction::CDewarpLossFunction(CDewarpLineSet& a, CDewarpLineSet& b, const CDewarpModel& model)
    : setA(std::move(a)), setB(std::move(b)), model(model)
{
    // Emptied explicitly, so the caller's sets are empty whatever the move left in them. The
    // counts below therefore have to come from the members, not from a and b.
    a.DeleteAll();
    b.DeleteAll();
    const int n = CountSegments(setA) + CountSegments(setB);
    residuals = CFixedSizeVector(n);
    jacobian = CFixedSizeMatrix(n, 7);
    Evaluate();
}

void CDewarpLossFunction::SetParams(const CFixedSizeVector& parameters)
{
    if (parameters.Size() != 7) {
        LObj::GenerateInternalError("dewarplossfunction", 112);
        return;
    }
    SetDewarpModelParameters(model, parameters);
    Evaluate();
}

// The point is d·t + o with d = R·v and o = −f times the third column of R. Since t itself depends
// on the parameters, its derivative comes from differentiating the surface condition f(X) − Z = 0
// implicitly.
void CDewarpLossFunction::GetPointGradients(const CDewarpLinePoint& p, double gX[7], double gY[7]) const
{
    const double f = model.Focal;
    const CFixedSizeMatrix& r = model.Pose.R;
    const double v[3] = { p.x, p.y, -f };
    const double t = p.t;
    double d[3];
    for (int i = 0; i < 3; ++i) {
        d[i] = r[i][0] * v[0] + r[i][1] * v[1] + r[i][2] * v[2];
    }
    const double x = d[0] * t - f * r[0][2];
    const double slope = model.Surface.Derivative.Evaluate(x);
    const double denominator = d[2] - slope * d[0];
    // The denominator vanishes where the ray is tangent to the surface. The derivative of t is
    // then taken as 0, which avoids the division and keeps the direct part of the rotation
    // gradient.
    const bool solvable = std::fabs(denominator) >= DBL_EPSILON;
    for (int j = 0; j < 3; ++j) {
        const CFixedSizeMatrix& dr = model.Pose.dR[j];
        double dv[3];
        for (int i = 0; i < 3; ++i) {
            dv[i] = dr[i][0] * v[0] + dr[i][1] * v[1] + dr[i][2] * v[2];
        }
        const double dt = solvable
            ? -((t * dv[2] - f * dr[2][2]) - slope * (t * dv[0] - f * dr[0][2])) / denominator
            : 0.0;
        gX[j] = t * dv[0] + d[0] * dt - f * dr[0][2];
        gY[j] = t * dv[1] + d[1] * dt - f * dr[1][2];
    }
    // The profile coefficients move the point only along its ray, so X^k / denominator scaled by d
    // is the whole gradient. k = 1 … 4 fills entries 3 … 6.
    for (int k = 1; k <= 4; ++k) {
        const double power = k == 2 ? x * x : std::pow(x, k);
        const double dt = solvable ? power / denominator : 0.0;
        gX[2 + k] = dt * d[0];
        gY[2 + k] = dt * d[1];
    }
}

void CDewarpLossFunction::AddSegments(CDewarpLineSet& set, bool vertical, int& k)
{
    double gX0[7], gY0[7], gX1[7], gY1[7];
    for (const CDewarpLine& line : set) {
        for (int j = 0; j + 1 < line.Size(); ++j, ++k) {
            const CDewarpLinePoint& p0 = line[j];
            const CDewarpLinePoint& p1 = line[j + 1];
            CDewarpSegment segment;
            segment.dX = p0.X - p1.X;
            segment.dY = p0.Y - p1.Y;
            GetPointGradients(p0, gX0, gY0);
            GetPointGradients(p1, gX1, gY1);
            for (int i = 0; i < 7; ++i) {
                segment.gX[i] = gX0[i] - gX1[i];
                segment.gY[i] = gY0[i] - gY1[i];
            }
            const double length = std::sqrt(segment.dY * segment.dY + segment.dX * segment.dX);
            // The residual is the unwanted component over the length: a segment with dX = 3, dY =
            // 4 that should be vertical gives 0.6. Its gradient needs the derivative of 1/length
            // as well, held in tt.
            if (length >= DBL_EPSILON) {
                const double along = vertical ? segment.dX : segment.dY;
                const CFixedSizeVector& gAlong = vertical ? segment.gX : segment.gY;
                residuals[k] = along / length;
                for (int i = 0; i < 7; ++i) {
                    const double tt = (segment.dX * segment.gX[i] + segment.dY * segment.gY[i]) / -(length * length * length);
                    jacobian[i][k] = along * tt + gAlong[i] / length;
                }
            } else {
                // A segment without length has no direction. It keeps its place with zeros, so k
                // stays in step with the sizes fixed at construction.
                residuals[k] = 0.0;
                for (int i = 0; i < 7; ++i) {
                    jacobian[i][k] = 0.0;
                }
            }
        }
    }
}

void CDewarpLossFunction::Evaluate()
{
    for (CDewarpLineSet* set : { &setA, &setB }) {
        for (CDewarpLine& line : *set) {
            for (CDewarpLinePoint& point : line) {
                // Newton's method starts at the t stored in the point, so each evaluation
                // continues from the solution of the previous one.
                BackProjectDewarpPoint(point, model);
            }
        }
    }
    int k = 0;
    AddSegments(setA, true, k);
    AddSegments(setB, false, k);
}

} // namespace Image
