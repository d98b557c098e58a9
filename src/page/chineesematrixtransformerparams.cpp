// Parameters of the Chineese matrix transformer, registered as "Image.ChineeseMatrixTransformerParams". The
// archive holds the method first and the blue suppression last, not in the fields' order.
#include "chineesematrixtransformerparams.h"
#include "frame/registration.h"
#include "toolset/objectmodel.h"

namespace Image {

void CChineeseMatrixTransformerParams::Serialize(LObj::CArchive& archive)
{
    archive.SerializeVersion(0);
    if (archive.IsStoring()) {
        archive.WriteSmallValue(method);
    } else {
        method = archive.ReadSmallValue();
    }
    SerializeBool(archive, binarize);
    SerializeRaw(archive, blendPercent);
    SerializeRaw(archive, blueSuppression);
}

} // namespace Image

TESSEL_REGISTERED_CLASS(CChineeseMatrixTransformerParams)
