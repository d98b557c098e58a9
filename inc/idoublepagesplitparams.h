// The double-page split's parameters ("Image.DoublePageSplitParamsClass") and result ("Image.DoublePageSplitResult"):
// the detection's thresholds and switches, and the split line, its skew, the orientation and both pages.
#pragma once
#include <loamobj/array.h>
#include "tesselapi.h"
#include "fquadrangle.h"

namespace Image {

// The setters store any value unchecked.
class TESSEL_API IDoublePageSplitParams : public virtual LObj::IObject {
public:
    // A first-pass score below it lets the second pass run.
    virtual int GetScoreThreshold() const = 0;
    virtual void SetScoreThreshold(int threshold) = 0;
    // Decide the orientation from the image; when false, Orientation decides.
    virtual bool GetDetectOrientation() const = 0;
    virtual void SetDetectOrientation(bool detect) = 0;
    // The contrast enhancement: Gauss sigma in pixels, gain in percent, offset.
    virtual int GetEnhancementSigma() const = 0;
    virtual void SetEnhancementSigma(int sigma) = 0;
    virtual int GetEnhancementAmount() const = 0;
    virtual void SetEnhancementAmount(int amount) = 0;
    virtual int GetEnhancementOffset() const = 0;
    virtual void SetEnhancementOffset(int offset) = 0;
    virtual bool GetUseSecondPass() const = 0;
    virtual void SetUseSecondPass(bool use) = 0;
    // 0 by the aspect ratio, 1 pages side by side, 2 pages one above the other.
    virtual int GetOrientation() const = 0;
    virtual void SetOrientation(int orientation) = 0;
};

class TESSEL_API IDoublePageSplitResult : public virtual LObj::IObject {
public:
    // Skew of the split line in degrees; 180 for an image that cannot be analysed.
    virtual double GetAngle() const = 0;
    virtual void SetAngle(double angle) = 0;
    virtual int GetLeftPageWidth() const = 0;
    virtual void SetLeftPageWidth(int width) = 0;
    // The left and the right page; the array is emptied first (its buffer kept).
    virtual void GetPages(LObj::CArray<Trellis::Geometry::CFQuadrangle>& pages) const = 0;
    // Exactly two pages of four points each, else an internal error.
    virtual void SetPages(const LObj::CArray<Trellis::Geometry::CFQuadrangle>& pages) = 0;
    virtual void GetPageRects(LObj::CArray<LObj::CRect>& rects) const = 0;
    // Exactly two rectangles, else an internal error.
    virtual void SetPageRects(const LObj::CArray<LObj::CRect>& rects) = 0;
    virtual int GetSplitTopX() const = 0;
    virtual void SetSplitTopX(int x) = 0;
    virtual int GetSplitBottomX() const = 0;
    virtual void SetSplitBottomX(int x) = 0;
    virtual int GetScore() const = 0;
    virtual void SetScore(int score) = 0;
    virtual int GetOrientation() const = 0;
    virtual void SetOrientation(int orientation) = 0;
};

} // namespace Image
