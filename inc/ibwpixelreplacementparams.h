// Parameters of the bitonal pixel replacement ("Image.BWPixelReplacementParams"): the mode (0 paints where the
// mask is black, any other value where it is white), the bitonal mask and the paint regions.
#pragma once
#include "tesselapi.h"

namespace Image {

class TESSEL_API IBWPixelReplacementParams : public virtual LObj::IObject {
public:
    virtual int GetMode() const = 0;
    virtual void SetMode(int mode) = 0;
    virtual LObj::CPtr<IImage> GetImage() const = 0;
    virtual void SetImage(const IImage* image) = 0;
    virtual LObj::CPtr<IReplacePaintRegions> GetPaintRegions() const = 0;
    virtual void SetPaintRegions(IReplacePaintRegions* regions) = 0;
};

} // namespace Image
