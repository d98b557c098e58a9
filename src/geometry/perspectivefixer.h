// The perspective fixer, registered as "Image.PerspectiveFixer": the homography that carries a convex
// quadrilateral of a source image (corners top-left, top-right, bottom-left, bottom-right) onto a whole
// W × H rectangle, with its inverse; it warps images and is the coordinates converter of what it did.
// A degenerate quadrilateral makes it the identity (invalid).
#pragma once
#include "tesselapi.h"

namespace Image {

class CPerspectiveFixer : public ICoordinatesConverter {
public:
    // Sizes 0 × 0, no corner rectangle, valid, coefficients 0: a fixer to be loaded.
    CPerspectiveFixer();
    CPerspectiveFixer(const CSize& resultSize, const LObj::CPoint corners[4]);

    // Records the image's size as the source size; an invalid fixer gives the image itself.
    void Warp(LObj::CPtr<IImage>& result, const IImage* image, const CColor& background);
    void SetSourceSize(const CSize& size) { sourceSize = size; }
    bool IsValid() const { return valid; }
    // a0 … a7 (result to source) and b0 … b7 (source to result).
    const double* GetResultToSource() const { return a; }
    const double* GetSourceToResult() const { return b; }
    const LObj::CRect& GetCornerRect() const { return cornerRect; }

    CSize GetSourceSize() const override;
    CSize GetResultSize() const override;
    bool QueryFlag() const override;
    void ConvertRegion(LObj::CPtr<IRegion>& region, bool clip) override;
    void ConvertRect(LObj::CRect& rect, bool clip) override;
    void ConvertPoint(CFPoint& point, bool clip) override;
    void ConvertPoint(LObj::CPoint& point, bool clip) override;
    void ConvertRegionBack(LObj::CPtr<IRegion>& region, bool clip) override;
    void ConvertRectBack(LObj::CRect& rect, bool clip) override;
    void ConvertPointBack(CFPoint& point, bool clip) override;
    void ConvertPointBack(LObj::CPoint& point, bool clip) override;

    // Stores version 4; loads versions 0 to 4. Sizes of 0 raise ERR_BAD_ARCHIVE_VERSION either way.
    void Serialize(LObj::CArchive& archive) override;

private:
    void CalculateCoefficients(const LObj::CPoint corners[4]);
    bool HasCornerRect() const;
    LObj::CRect SourceRect() const { return LObj::CRect(0, 0, sourceSize.Width, sourceSize.Height); }
    LObj::CRect ResultRect() const { return LObj::CRect(0, 0, resultSize.Width, resultSize.Height); }

    CSize sourceSize;
    CSize resultSize;
    LObj::CRect cornerRect;
    double a[8] = {};
    double b[8] = {};
    bool valid = true;
};

} // namespace Image
