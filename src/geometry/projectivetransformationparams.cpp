// Parameters of the projective transformation, registered as "Image.ProjectiveTransformationParams".
#include "projectivetransformationparams.h"
#include <algorithm>
#include "frame/registration.h"
#include "toolset/colorarchive.h"
#include "toolset/objectmodel.h"

namespace Image {

// The array reference makes the compiler insist on exactly nine values, row by row.
void CProjectiveTransformationParams::SetMatrix(const double (&values)[9])
{
    std::copy(values, values + 9, matrix.Values);
}

void CProjectiveTransformationParams::SetTolerance(double value)
{
    // NaN is refused too.
    if (!(value < 1.0)) {
        LObj::GenerateInternalError("projectivetransformationparams", 77);
        return;
    }
    tolerance = value;
}

void CProjectiveTransformationParams::Serialize(LObj::CArchive& archive)
{
    // Loading and storing share this one path, so the order of the fields below is the archive
    // format.
    const int version = archive.SerializeVersion(1);
    for (double& value : matrix.Values) {
        SerializeRaw(archive, value);
    }
    SerializeRaw(archive, targetSize.Width);
    SerializeRaw(archive, targetSize.Height);
    SerializeColor(archive, backgroundColor);
    // Version 0 archives hold no tolerance, so the member's default is restored and nothing more
    // is read.
    if (version == 0) {
        tolerance = 10 * DBL_EPSILON;
        return;
    }
    SerializeRaw(archive, tolerance);
    // Loading writes the field directly, past SetTolerance, so its bound is repeated here; the
    // negated test also catches NaN.
    if (archive.IsLoading() && !(tolerance < 1.0)) {
        LObj::GenerateCheck(LObj::ERR_BAD_ARCHIVE, archive.UnicodeName(), L"", L"");
    }
}

} // namespace Image

TESSEL_REGISTERED_CLASS(CProjectiveTransformationParams)
