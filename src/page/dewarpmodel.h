// The curved-page model of dewarping: a camera of focal f looking at a page bent along one axis (a cylinder
// whose cross-section is Z = f(X), f(0) = 0), posed by a rotation vector. Image points enter it centred.
// Projection takes page points into the image, back-projection image points onto the page surface.
#pragma once
#include "arclengthtable.h"
#include "dewarpingparams.h"

namespace Image {

struct CDewarpSurfaceCurve {
    // After the profile changed: the derivative and the arc-length table follow it.
    void UpdateDerivedData();

    CPolynomial Profile;
    CPolynomial Derivative;
    CArcLengthTable ArcLength;
};

struct CDewarpModel {
    double Focal = 0.0;
    CDewarpingParams Pose;
    CDewarpSurfaceCurve Surface;
};

// One point of a traced line or of the node grid.
struct CDewarpLinePoint {
    double u = 0, v = 0; // on the flattened page
    double X = 0, Y = 0, Z = 0; // on the page surface, page frame
    double x = 0, y = 0; // centred image point
    double t = 0; // ray parameter of the last back-projection; after a projection the depth factor
};

// p: ω0, ω1, ω2, then the profile coefficients of X¹ … X⁴ (the constant term is 0).
void SetDewarpModelParameters(CDewarpModel& model, const CFixedSizeVector& p);
// X, Y, Z → x, y, t; |focal| below 1e-8 is an internal error; a vanishing depth gives (0, 0).
void ProjectDewarpPoint(CDewarpLinePoint& point, const CDewarpModel& model);
// x, y → X, Y, Z, t, by Newton's method along the camera ray started at the point's t.
void BackProjectDewarpPoint(CDewarpLinePoint& point, const CDewarpModel& model);

} // namespace Image
