// "Image.TextureSmoother": a writable copy of the source, so that what is computed after it stays exact.
#include "coretransformer.h"
#include "gessoerror.h"
#include "imagerows.h"
#include "registry.h"

namespace Gesso {

class CTextureSmoother final : public CSameSizeTransformer {
public:
    void Transform(LObj::CPtr<Image::IImage>& result, const Image::IImage* image, const LObj::IObject* params,
        Image::ICompoundCoordinatesConverter* converters) override
    {
        Require(image != nullptr, 762);
        AppendConverter(image, params, converters);
        LObj::CPtr<Image::IImageInfo> info = image->GetImageInfo();
        LObj::CPtr<CImage> copy = NewWritableImage(image->GetColority(), info.Ptr());
        CopyRows(image, copy->Store());
        result = LObj::CPtr<Image::IImage>(copy.Ptr());
        Log("Image.TextureSmoother", image, SizeOf(image), "", converters != nullptr);
    }
};

} // namespace Gesso

GESSO_CREATE_FUNCTION(TextureSmoother, Gesso::CTextureSmoother)
