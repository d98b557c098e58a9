// The bitonal morphology: the whole image as one data block through the engine, a new image from its result.
#include "morphologicalfiltrationtransformer.h"
#include "frame/registration.h"
#include "morphologicalfilter.h"
#include "toolset/bwimagehelper.h"

namespace Image {

void CMorphologicalFiltrationTransformer::Transform(LObj::CPtr<IImage>& result, const IImage* image,
    const LObj::IObject* params, ICompoundCoordinatesConverter* converters)
{
    if (image == nullptr) {
        LObj::GenerateInternalError("morphologicalfiltrationtransformer", 16);
        return;
    }
    AppendConverter(converters, this, image, params);
    if (image->GetColority() != C_BW) {
        result = const_cast<IImage*>(image);
        return;
    }
    if (params == nullptr) {
        LObj::GenerateInternalError("morphologicalfiltrationtransformer", 25);
        return;
    }
    const IMorphologicalFilteringParams* typed = CheckCast<IMorphologicalFilteringParams>(params);
    if (typed->GetOperation() == MO_Unset || typed->GetSize() == 0) {
        result = const_cast<IImage*>(image);
        return;
    }
    const LObj::CPtr<IImageInfo> info = image->GetImageInfo();
    const int resolution = GetResolution(info.Ptr());
    // An image without pixels has no data block; its result is as empty.
    CRLEImage filtered;
    if (info->GetWidth() > 0 && info->GetHeight() > 0) {
        CRLEImage data;
        CopyRLEImageToData(data, image);
        CMorphologicalFilter filter(data, typed);
        filter.Run();
        filter.GetResult(filtered);
    }
    if (filtered.IsEmpty()) {
        result = CreateObject<IImageServices>(L"Image.ImageServices")
                     ->CreateFilledBWImage(info->GetWidth(), info->GetHeight(), resolution, 1);
    } else {
        CreateRLEImageFromData(result, filtered, resolution);
    }
}

} // namespace Image

TESSEL_REGISTERED_CLASS(CMorphologicalFiltrationTransformer)
