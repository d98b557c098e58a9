// Parameters of the bitonal morphology, registered as "Image.MorphologicalFilteringParams".
#include "morphologicalfilteringparams.h"
#include "frame/registration.h"
#include "toolset/objectmodel.h"

namespace Image {

// Holds the settings behind two gates: the setters for operation and size refuse bad values and
// keep the old ones, and the archive code checks operation and shape. One routine stores and
// loads, so both directions share one field order, which must not change within a version. The
// initial unset operation and size 0 cannot be set again through the setters.
void CMorphologicalFilteringParams::SetOperation(int value)
{
    if (value == MO_Unset) {
        LObj::GenerateInternalError("morphologicalfilteringparams", 24);
        return;
    }
    operation = value;
}

// Accepts 2, 4, 6 and so on, which the filter halves into its radius.
void CMorphologicalFilteringParams::SetSize(int value)
{
    if (value < 2 || value % 2 != 0) {
        LObj::GenerateInternalError("morphologicalfilteringparams", 33);
        return;
    }
    size = value;
}

void CMorphologicalFilteringParams::Serialize(LObj::CArchive& archive)
{
    archive.SerializeVersion(0);
    SerializeEnumValue(archive, operation, MO_Unset, "morphologicalfilteringparams", 45);
    // The shape runs 1 ... 4: 0 wraps to the largest unsigned value and fails the same check.
    if (archive.IsStoring()) {
        if (static_cast<unsigned>(shape - 1) > SES_Cross - 1) {
            LObj::GenerateInternalError("morphologicalfilteringparams", 50);
        }
        archive.WriteSmallValue(shape);
    } else {
        shape = archive.ReadSmallValue();
        // A bad shape is an archive error when loading, since it came from the data, but an
        // internal error when storing.
        if (static_cast<unsigned>(shape - 1) > SES_Cross - 1) {
            LObj::GenerateCheck(LObj::ERR_BAD_ARCHIVE, archive.Name(), L"", L"");
        }
    }
    SerializeRaw(archive, size);
}

} // namespace Image

TESSEL_REGISTERED_CLASS(CMorphologicalFilteringParams)
