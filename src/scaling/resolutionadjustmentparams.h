// Parameters of the resolution adjustment: mode 0, 300 x 300 dpi, an A4 sheet.
#pragma once
#include "iresolutionadjustmentparams.h"

namespace Image {

// A plain holder: the setters take any value unchecked. Serialize handles the fields in the order
// of their declaration, the paper size as width, then height; changing that order or a field's
// type changes the archive layout.
class CResolutionAdjustmentParams : public IResolutionAdjustmentParams {
public:
    int GetMode() const override { return mode; }
    void SetMode(int value) override { mode = value; }
    int GetHorizontalResolution() const override { return horizontalResolution; }
    void SetHorizontalResolution(int value) override { horizontalResolution = value; }
    int GetVerticalResolution() const override { return verticalResolution; }
    void SetVerticalResolution(int value) override { verticalResolution = value; }
    CSize GetPaperSize() const override { return paperSize; }
    void SetPaperSize(const CSize& value) override { paperSize = value; }
    void Serialize(LObj::CArchive& archive) override;

private:
    int mode = 0;
    int horizontalResolution = 300;
    int verticalResolution = 300;
    // Millimetres, upright sheet: width first.
    CSize paperSize = CSize(210, 297);
};

} // namespace Image
