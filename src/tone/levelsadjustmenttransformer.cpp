// The levels adjustment transformer, registered as "Image.LevelsAdjustmentTransformer", and its run-by-name helper.
#include "levelsadjustmenttransformer.h"
#include "frame/registration.h"
#include "levelsadjuster.h"
#include "toolset/objectmodel.h"
#include "common/lazyimage.h"
#include "common/runbyname.h"

namespace Image {

// Validates its input, then chooses the result by colority. The converter is appended before the
// parameter cast and the switch, so the chain is extended for bitonal images too, and these also
// need a valid parameter object.
void CLevelsAdjustmentTransformer::Transform(LObj::CPtr<IImage>& result, const IImage* image,
    const LObj::IObject* params, ICompoundCoordinatesConverter* converters)
{
    if (image == nullptr) {
        LObj::GenerateInternalError("levelsadjustmenttransformer", 16);
    }
    AppendConverter(converters, this, image, params);
    // A missing object or another interface is the framework's failed-cast report.
    const ILevelsAdjustmentParams* levels = dynamic_cast<const ILevelsAdjustmentParams*>(params);
    if (levels == nullptr) {
        LObj::ReportFailedCast();
    }
    switch (image->GetColority()) {
    case C_BW:
        // The source itself is shared, not copied, so a write through result would reach it.
        result = const_cast<IImage*>(image);
        break;
    case C_Gray:
        result = LazyImage(new CGrayLevelsAdjuster(image, levels));
        break;
    case C_RGB:
        // The adjuster keeps the parameter object: the table is fixed now, but the channel is read
        // again at each Fetch.
        result = LazyImage(new CRGBLevelsAdjuster(image, levels));
        break;
    default:
        LObj::GenerateInternalError("levelsadjustmenttransformer", 39);
    }
}

void ApplyLevelsAdjustment(LObj::CPtr<IImage>& result, const IImage* image, const ILevelsAdjustmentParams* params)
{
    // Transform takes this base type and recovers the levels interface by dynamic_cast.
    const LObj::IObject* object = params;
    ApplyTransformer(result, image, L"Image.LevelsAdjustmentTransformer", object, nullptr);
}

} // namespace Image

TESSEL_REGISTERED_CLASS(CLevelsAdjustmentTransformer)
