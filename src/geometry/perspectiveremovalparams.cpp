// Parameters of perspective removal, registered as "Image.PerspectiveRemovalParams".
#include "perspectiveremovalparams.h"
#include "frame/registration.h"
#include "perspectivecorners.h"
#include "toolset/objectmodel.h"

namespace Image {

void CPerspectiveRemovalParams::SetAspectRatio(double ratio)
{
    // The negated comparison refuses 0, negative values and NaN, and the old ratio is kept. The
    // initial 0 therefore cannot be restored through this setter.
    if (!(ratio > 0)) {
        LObj::GenerateInternalError("perspectiveremovalparams", 83);
        return;
    }
    aspectRatio = ratio;
}

// Judges the corners alone; the method, sizes and ratio have no part in it.
bool CPerspectiveRemovalParams::IsValid() const
{
    return IsConvexQuadrangle(corners);
}

// Each version adds its fields at the end, so the order of the blocks must not change. Loading an
// older archive leaves the later members as they were: version 1 sets only the corners and
// keepCorners.
void CPerspectiveRemovalParams::Serialize(LObj::CArchive& archive)
{
    const int version = archive.SerializeVersion(4);
    const bool storing = archive.IsStoring();
    for (LObj::CPoint& point : corners) {
        if (storing) {
            archive << point.x << point.y;
        } else {
            archive >> point.x >> point.y;
        }
    }
    if (version >= 1) {
        SerializeBool(archive, keepCorners);
    }
    if (version >= 2) {
        SerializeRaw(archive, aspectRatio);
        if (storing) {
            archive.WriteSmallValue(method);
        } else {
            method = archive.ReadSmallValue();
        }
    }
    if (version >= 3) {
        // A local copy is passed because SerializeRaw either reads it or fills it, depending on
        // the direction of the archive.
        uint32_t packed = backgroundColor.Packed;
        SerializeRaw(archive, packed);
        // Both ways the record is rebuilt from its packed value.
        backgroundColor = CColor::FromPacked(packed);
    }
    if (version >= 4) {
        SerializeRaw(archive, targetSize.Width);
        SerializeRaw(archive, targetSize.Height);
    }
}

} // namespace Image

TESSEL_REGISTERED_CLASS(CPerspectiveRemovalParams)
