// The orientation corrector: per code 2..8 a mirror, a rotation, or a rotation then a top-bottom mirror, on a
// writable copy of the source, then the "orientation" entry removed.
#include "orientationcorrector.h"
#include "frame/registration.h"
#include "toolset/objectmodel.h"

namespace Image {

namespace {

// Per code 2..8: the rotation in degrees (0: none), then the mirror direction (-1: none).
struct COrientationSteps {
    int Angle;
    int Mirror;
};
const COrientationSteps Steps[7] = { { 0, 0 }, { 180, -1 }, { 0, 1 }, { -90, 1 }, { 90, -1 }, { 90, 1 }, { -90, -1 } };

} // namespace

void COrientationCorrector::Transform(LObj::CPtr<IImage>& result, const IImage* image, const LObj::IObject* params,
    ICompoundCoordinatesConverter* converters)
{
    if (image == nullptr) {
        LObj::GenerateInternalError("orientationcorrector", 41);
        return;
    }
    if (params != nullptr) {
        LObj::GenerateInternalError("orientationcorrector", 42);
        return;
    }
    const int code = CreateObject<IImageServices>(L"Image.ImageServices")->GetOrientation(image);
    if (code == 0 || code == 1) {
        result = const_cast<IImage*>(image);
        return;
    }
    LObj::CPtr<IImage> current = CreateObject<IImageServices>(L"Image.ImageServices")->CreateWritableCopy(image, 4);
    const unsigned index = static_cast<unsigned>(code) - 2;
    if (index >= 7) {
        LObj::GenerateInternalError("orientationcorrector", 58);
        return;
    }
    const CColor black = CColor::FromPacked(0x00000000u);
    if (Steps[index].Angle != 0) {
        LObj::CPtr<IImage> next;
        ApplyRotation(next, current.Ptr(), LObj::rational(Steps[index].Angle), &black, converters);
        current = next;
    }
    if (Steps[index].Mirror >= 0) {
        LObj::CPtr<IImage> next;
        ApplyMirror(next, current.Ptr(), Steps[index].Mirror, converters);
        current = next;
    }
    result = CreateImageInfoEditor()->RemoveMetadataEntry(current.Ptr(), L"orientation");
}

LObj::CPtr<ICoordinatesConverter> COrientationCorrector::CreateCoordinatesConverter(const CSize&, const LObj::IObject*)
{
    LObj::GenerateInternalError("orientationcorrector", 91);
    return LObj::CPtr<ICoordinatesConverter>();
}

bool COrientationCorrector::GetResultSize(const CSize&, const LObj::IObject*, CSize&)
{
    return false;
}

} // namespace Image

TESSEL_REGISTERED_CLASS(COrientationCorrector)
