// The stroke expansion.
#include "rlestrokesexpansiontransformer.h"
#include "frame/registration.h"
#include "irlestrokesparams.h"
#include "rleimagefilters.h"
#include "common/bitonaltransform.h"

namespace Image {

// Supplies the expansion step to TransformBitonal: the distance is checked and the parameter
// values are passed to a fetcher behind a lazy image.
void CRLEStrokesExpansionTransformer::Transform(LObj::CPtr<IImage>& result, const IImage* image, const LObj::IObject* params,
    ICompoundCoordinatesConverter* converters)
{
    TransformBitonal<IRLEStrokesExpansionParams>(this, result, image, params, converters, "rlestrokesexpansiontransformer", 26,
        36, [image](const IRLEStrokesExpansionParams* typed) -> LObj::CPtr<IImage> {
            // Zero passes and, without keepTopology, leaves the runs as they are; -2 would turn a
            // run 10..13 into start 12 and end 11.
            if (typed->GetDistance() < 0) {
                LObj::GenerateInternalError("rlestrokesexpansiontransformer", 39);
                return nullptr;
            }
            return LazyImage(new CRleExpandStrokes(image, typed->GetDistance(), typed->GetKeepTopology()));
        });
}

} // namespace Image

TESSEL_REGISTERED_CLASS(CRLEStrokesExpansionTransformer)
