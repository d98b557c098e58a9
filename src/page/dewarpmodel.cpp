// Projection and back-projection of the dewarping model.
#include "dewarpmodel.h"
#include <cmath>

namespace Image {

// Moves points between the page surface and the image in both directions along the same camera
// ray. Back-projection uses R and the profile, projection uses the transpose Rt, and both leave
// the ray parameter in t. Pose and profile carry derived data, so new parameters should enter
// through SetDewarpModelParameters, which refreshes both.
void CDewarpSurfaceCurve::UpdateDerivedData()
{
    Derivative = Profile.GetDerivative();
    ArcLength.SetDerivative(Derivative);
}

void SetDewarpModelParameters(CDewarpModel& model, const CFixedSizeVector& p)
{
    // Checked before anything is written, so a rejected vector leaves the model as it was.
    if (p.Size() < 7 || model.Pose.Omega.Size() != 3) {
        LObj::GenerateInternalError("dewarpingparamsimpl", 77);
        return;
    }
    for (int i = 0; i < 3; ++i) {
        model.Pose.Omega[i] = p[i];
    }
    model.Pose.UpdateRotation();
    model.Surface.Profile = CPolynomial{ 0.0, p[3], p[4], p[5], p[6] };
    model.Surface.UpdateDerivedData();
}

void ProjectDewarpPoint(CDewarpLinePoint& point, const CDewarpModel& model)
{
    const double f = model.Focal;
    // Written as a negated comparison so that a NaN focal is refused too.
    if (!(std::fabs(f) >= 1e-8)) {
        LObj::GenerateInternalError("dewarpcoordsconverter", 58);
        return;
    }
    const CFixedSizeMatrix& rt = model.Pose.Rt;
    const double q0 = rt[0][0] * point.X + rt[0][1] * point.Y + rt[0][2] * point.Z;
    const double q1 = rt[1][0] * point.X + rt[1][1] * point.Y + rt[1][2] * point.Z;
    double q2 = rt[2][0] * point.X + rt[2][1] * point.Y + rt[2][2] * point.Z;
    q2 += f;
    // The inverse of the ray equation: Rt·P + (0, 0, f) equals t·(x, y, −f). With no rotation and
    // f = 1000, the page point (100, 50, 0) gives t = −1 and the image point (−100, −50).
    const double w = -(q2 / f);
    point.t = w;
    if (std::fabs(w) >= 1e-8) {
        point.x = (1 / w) * q0;
        point.y = (1 / w) * q1;
    } else {
        point.x = point.y = 0;
    }
}

void BackProjectDewarpPoint(CDewarpLinePoint& point, const CDewarpModel& model)
{
    const double f = model.Focal;
    const CFixedSizeMatrix& r = model.Pose.R;
    const double v[3] = { point.x, point.y, -f };
    double d[3];
    double o[3];
    for (int i = 0; i < 3; ++i) {
        d[i] = r[i][0] * v[0] + r[i][1] * v[1] + r[i][2] * v[2];
        o[i] = -f * r[i][2];
    }
    // S(τ) = f(o0 + d0·τ) − (o2 + d2·τ), the profile composed with the ray by powers.
    const CPolynomial& profile = model.Surface.Profile;
    // X along the ray is linear in τ, so the loop sums profile[i]·X^i by carrying the running
    // power of that linear polynomial.
    const CPolynomial ray{ o[0], d[0] };
    CPolynomial s;
    CPolynomial power{ 1.0 };
    for (int i = 0; i < profile.Size(); ++i) {
        s += MultiplyPolynomials(CPolynomial{ profile[i] }, power);
        if (i + 1 < profile.Size()) {
            power *= ray;
        }
    }
    s += NegatePolynomial(CPolynomial{ o[2], d[2] });
    // The composed polynomial can have several real roots, so the starting t influences which
    // intersection is found.
    const double t = s.FindRootNewton(point.t);
    point.t = t;
    point.X = d[0] * t + o[0];
    point.Y = d[1] * t + o[1];
    point.Z = d[2] * t + o[2];
}

} // namespace Image
