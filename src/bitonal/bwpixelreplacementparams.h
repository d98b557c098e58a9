// Parameters of the bitonal pixel replacement: mode 0, no mask, no paint regions.
#pragma once
#include "ibwpixelreplacementparams.h"

namespace Image {

// Holds the settings of a bitonal pixel replacement, set through the setters or loaded by
// Serialize, which refuses an archive lacking the image or the paint regions.
class CBWPixelReplacementParams : public IBWPixelReplacementParams {
public:
    int GetMode() const override { return mode; }
    void SetMode(int value) override { mode = value; }
    LObj::CPtr<IImage> GetImage() const override { return image; }
    // The const is cast away only to fit the member's type; the caller's object itself is held.
    void SetImage(const IImage* value) override { image = const_cast<IImage*>(value); }
    LObj::CPtr<IReplacePaintRegions> GetPaintRegions() const override { return paintRegions; }
    void SetPaintRegions(IReplacePaintRegions* value) override { paintRegions = value; }
    void Serialize(LObj::CArchive& archive) override;

private:
    int mode = 0;
    LObj::CPtr<IImage> image;
    LObj::CPtr<IReplacePaintRegions> paintRegions;
};

} // namespace Image
