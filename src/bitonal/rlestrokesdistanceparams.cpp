// Parameters of the stroke expansion and contraction, registered as "Image.RLEStrokesExpansionParams" and
// "Image.RLEStrokesContractionParams".
#include "rlestrokesdistanceparams.h"
#include "frame/registration.h"
#include "toolset/objectmodel.h"

namespace Image {

template <class TInterface> void CRLEStrokesDistanceParams<TInterface>::Serialize(LObj::CArchive& archive)
{
    archive.SerializeVersion(0);
    SerializeRaw(archive, distance);
    SerializeBool(archive, keepTopology);
}

template class CRLEStrokesDistanceParams<IRLEStrokesExpansionParams>;
template class CRLEStrokesDistanceParams<IRLEStrokesContractionParams>;

} // namespace Image

TESSEL_REGISTERED_CLASS(CRLEStrokesExpansionParams)
TESSEL_REGISTERED_CLASS(CRLEStrokesContractionParams)
