// The stroke contraction.
#include "rlestrokescontractiontransformer.h"
#include "frame/registration.h"
#include "irlestrokesparams.h"
#include "rleimagefilters.h"
#include "common/bitonaltransform.h"

namespace Image {

// Hands TransformBitonal the step that turns checked parameters into a lazily fetched image of
// contracted runs.
void CRLEStrokesContractionTransformer::Transform(LObj::CPtr<IImage>& result, const IImage* image, const LObj::IObject* params,
    ICompoundCoordinatesConverter* converters)
{
    TransformBitonal<IRLEStrokesContractionParams>(this, result, image, params, converters, "rlestrokescontractiontransformer", 27,
        37, [image](const IRLEStrokesContractionParams* typed) -> LObj::CPtr<IImage> {
            // The fetcher caps the distance only from above; with -2 and runs shrunk one by one, a
            // run 10..13 would grow to 8..15 instead.
            if (typed->GetDistance() < 0) {
                LObj::GenerateInternalError("rlestrokescontractiontransformer", 40);
                return nullptr;
            }
            return LazyImage(new CRleContractStrokes(image, typed->GetDistance(), typed->GetKeepTopology()));
        });
}

} // namespace Image

TESSEL_REGISTERED_CLASS(CRLEStrokesContractionTransformer)
