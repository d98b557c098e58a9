// The projective transformation: the right-angle road through mirroring and rotation run by name, or the warp.
#include "projectivetransformationimpl.h"
#include <cfloat>
#include <cmath>
#include "common/runbyname.h"
#include "frame/registration.h"
#include "math/linearalgebra.h"

namespace Image {

namespace {

// The first result corner within the tolerance of the point, or -1.
int NearCorner(const CFPoint& p, const CFPoint corners[4], double tolerance)
{
    // Both coordinates are tested separately, so the tolerance is a square around each corner, in
    // pixels. A NaN coordinate fails every comparison and gives -1.
    for (int j = 0; j < 4; ++j) {
        if (std::fabs(p.x - corners[j].x) <= tolerance && std::fabs(p.y - corners[j].y) <= tolerance) {
            return j;
        }
    }
    return -1;
}

// A turn by k · 90 degrees that fits the sizes: k = 0 or 2 for the same size, 1 or 3 for swapped sides.
bool IsTurn(const int j[4], bool same, bool swapped, int& k)
{
    // j[i] is the result corner that source corner i lands on. A turn shifts all four indices by
    // the same amount, so {1, 2, 3, 0} gives k = 1, while a mirrored order such as {1, 0, 3, 2}
    // fails at i = 1. A square source has both same and swapped set and accepts any k.
    for (int i = 1; i < 4; ++i) {
        if (j[i] != (j[0] + i) % 4) {
            return false;
        }
    }
    k = j[0];
    return (k % 2 == 0 && same) || (k % 2 == 1 && swapped);
}

const IProjectiveTransformationParams* ParamsOf(const LObj::IObject* params)
{
    return CheckCast<IProjectiveTransformationParams>(params);
}

} // namespace

// Projects the four source corners and looks up which result corner each one hits. Four corners
// fix a projective map, so no other point needs testing. On false, angle and mirror are left as
// the caller set them.
bool FindRightAngleMapping(const IProjectiveTransformationParams* params, const CSize& source, int& angle, bool& mirror)
{
    const CSize target = params->GetTargetSize();
    const bool same = target == source;
    const bool swapped = target == CSize(source.Height, source.Width);
    if (!same && !swapped) {
        return false;
    }
    const CProjectiveMatrix m = params->GetMatrix();
    const double tolerance = params->GetTolerance();
    // Both corner lists run in the same order: top left, top right, bottom right, bottom left.
    // IsTurn and the mirrored order below depend on this numbering.
    const CFPoint from[4] = { { 0, 0 }, { double(source.Width), 0 }, { double(source.Width), double(source.Height) },
        { 0, double(source.Height) } };
    const CFPoint to[4] = { { 0, 0 }, { double(target.Width), 0 }, { double(target.Width), double(target.Height) },
        { 0, double(target.Height) } };
    int j[4];
    for (int i = 0; i < 4; ++i) {
        const double x = from[i].x, y = from[i].y;
        const double w = m.Values[6] * x + m.Values[7] * y + m.Values[8];
        // A corner with w near zero goes to infinity. The DBL_MAX point matches no result corner,
        // so the mapping is refused without dividing by zero.
        const CFPoint mapped = std::fabs(w) < DBL_EPSILON
            ? CFPoint(DBL_MAX, DBL_MAX)
            : CFPoint((m.Values[0] * x + m.Values[1] * y + m.Values[2]) / w, (m.Values[3] * x + m.Values[4] * y + m.Values[5]) / w);
        // For a 100 × 50 source, a 50 × 100 target and the map x' = 50 - y, y' = x, the corners
        // land on (50, 0), (50, 100), (0, 100) and (0, 0). That makes j = {1, 2, 3, 0} and the
        // angle 90.
        j[i] = NearCorner(mapped, to, tolerance);
        if (j[i] < 0) {
            return false;
        }
    }
    int k = 0;
    if (IsTurn(j, same, swapped, k)) {
        mirror = false;
        angle = k * 90;
        return true;
    }
    // The corners of the left-right mirrored source.
    const int mirrored[4] = { j[1], j[0], j[3], j[2] };
    // A left-right flip exchanges corners 0 with 1 and 2 with 3. A pure flip has j = {1, 0, 3, 2},
    // which becomes {0, 1, 2, 3} here: mirror with angle 0.
    if (IsTurn(mirrored, same, swapped, k)) {
        mirror = true;
        angle = k * 90;
        return true;
    }
    return false;
}

void CProjectiveTransformationImpl::Transform(LObj::CPtr<IImage>& result, const IImage* image,
    const LObj::IObject* params, ICompoundCoordinatesConverter* converters)
{
    if (image == nullptr) {
        LObj::GenerateInternalError("projectivetransformationimpl", 28);
        return;
    }
    if (params == nullptr) {
        LObj::GenerateInternalError("projectivetransformationimpl", 29);
        return;
    }
    const IProjectiveTransformationParams* projective = ParamsOf(params);
    const LObj::CPtr<IImageInfo> info = image->GetImageInfo();
    const CSize sourceSize(CheckedPointer(info.Ptr())->GetWidth(), info->GetHeight());
    int angle = 0;
    bool mirror = false;
    if (FindRightAngleMapping(projective, sourceSize, angle, mirror)) {
        LObj::CPtr<IImage> turned(const_cast<IImage*>(image));
        // The mirror must come before the rotation, because the angle was found for the already
        // mirrored source. For 90 and 270 degrees the other order gives a different image.
        if (mirror) {
            turned = ApplyMirror(image, 0, converters);
        }
        result = ApplyRotation(turned.Ptr(), LObj::rational(int64_t{ angle }), CColor::White(), converters);
        return;
    }
    // The defaults (-1 × -1) would ask for a negative image.
    CSize target;
    GetResultSize(sourceSize, params, target);
    // The right-angle branch hands converters to the mirror and rotation helpers instead. Here the
    // one converter covers the whole warp, and null means the caller wants none.
    if (converters != nullptr) {
        converters->Append(CreateCoordinatesConverter(sourceSize, params).Ptr());
    }
    const auto services = CreateObject<IImageServices>(L"Image.ImageServices");
    double inverse[9];
    // The warp visits result pixels and asks where each comes from, so it needs the
    // result-to-source matrix. The coordinates converter is given the forward one.
    Invert3x3Matrix(inverse, projective->GetMatrix().Values);
    const int resolution = GetResolution(info.Ptr());
    const LObj::CPtr<LObj::IObject> attached = info->GetAttachedObject();
    const LObj::CPtr<IImageInfo> resultInfo =
        services->CreateImageInfo(target.Width, target.Height, resolution, resolution, info->GetMetadata(), attached.Ptr());
    const CColor background = projective->GetBackgroundColor();
    switch (image->GetColority()) {
    case C_Gray:
        result = services->CreateWritableGrayImage(resultInfo.Ptr(), 4);
        WarpProjectiveGray(image, result.Ptr(), background.InkDensity, inverse, tables);
        break;
    case C_RGB:
        result = services->CreateWritableRGBImage(resultInfo.Ptr(), 4);
        // The channels go in as blue, green, red, the byte order in which the warp writes its
        // pixels.
        WarpProjectiveRGB(image, result.Ptr(), { background.Blue, background.Green, background.Red }, inverse, tables);
        break;
    // Bicubic weights need gray levels to blend, so a black-and-white image is warped as gray and
    // then cut at 127 into an RLE image. The background fill passes through the same threshold.
    case C_BW: {
        const LObj::CPtr<IImage> gray = ApplyColorityConversionToGray(image, nullptr);
        const LObj::CPtr<IImage> warped = services->CreateWritableGrayImage(resultInfo.Ptr(), 4);
        WarpProjectiveGray(gray.Ptr(), warped.Ptr(), background.InkDensity, inverse, tables);
        result = ApplyColorityConversionToRLE(warped.Ptr(), 127);
        break;
    }
    default:
        LObj::GenerateInternalError("projectivetransformationimpl", 87);
    }
}

LObj::CPtr<ICoordinatesConverter> CProjectiveTransformationImpl::CreateCoordinatesConverter(const CSize& sourceSize,
    const LObj::IObject* params)
{
    const IProjectiveTransformationParams* projective = ParamsOf(params);
    const auto creator = CreateObject<ICoordinatesConvertersCreator>(L"Image.CoordinatesConvertersCreator");
    return creator->CreateProjective(sourceSize, projective->GetTargetSize(), projective->GetMatrix().Values);
}

bool CProjectiveTransformationImpl::GetResultSize(const CSize&, const LObj::IObject* params, CSize& resultSize)
{
    // The source size plays no part. Parameters whose target size was never set still hold -1 × -1
    // and end in the error below.
    resultSize = ParamsOf(params)->GetTargetSize();
    if (resultSize.Width < 1 || resultSize.Height < 1) {
        LObj::GenerateInternalError("projectivetransformationimpl", 108);
    }
    return true;
}

} // namespace Image

TESSEL_REGISTERED_CLASS(CProjectiveTransformationImpl)
