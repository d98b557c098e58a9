// The bitonal morphology: the whole image as one data block through the engine, a new image from its result.
#include "morphologicalfiltrationtransformer.h"
#include "common/bitonaltransform.h"
#include "frame/registration.h"
#include "morphologicalfilter.h"
#include "toolset/bwimagehelper.h"

namespace Image {

namespace {

LObj::CPtr<IImage> Filter(const IImage* image, const IMorphologicalFilteringParams* typed)
{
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
    LObj::CPtr<IImage> result;
    if (filtered.IsEmpty()) {
        result = CreateObject<IImageServices>(L"Image.ImageServices")
                     ->CreateFilledBWImage(info->GetWidth(), info->GetHeight(), resolution, 1);
    } else {
        CreateRLEImageFromData(result, filtered, resolution);
    }
    return result;
}

} // namespace

void CMorphologicalFiltrationTransformer::Transform(LObj::CPtr<IImage>& result, const IImage* image,
    const LObj::IObject* params, ICompoundCoordinatesConverter* converters)
{
    TransformBitonal<IMorphologicalFilteringParams>(this, result, image, params, converters,
        "morphologicalfiltrationtransformer", 16, 25, [image](const IMorphologicalFilteringParams* typed) {
            return typed->GetOperation() == MO_Unset || typed->GetSize() == 0 ? LObj::CPtr<IImage>(const_cast<IImage*>(image))
                                                                             : Filter(image, typed);
        });
}

} // namespace Image

TESSEL_REGISTERED_CLASS(CMorphologicalFiltrationTransformer)
