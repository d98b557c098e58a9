// The page-flattening transformer's parameters: the page's four corners in the source, whether to use them
// unscaled, the result's aspect ratio, the method, the background colour and the result size.
#pragma once
#include "tesselapi.h"

namespace Image {

class TESSEL_API IPerspectiveRemovalParams : public virtual LObj::IObject {
public:
    virtual LObj::CPoint GetTopLeftPoint() const = 0;
    virtual void SetTopLeftPoint(LObj::CPoint point) = 0;
    virtual LObj::CPoint GetTopRightPoint() const = 0;
    virtual void SetTopRightPoint(LObj::CPoint point) = 0;
    virtual LObj::CPoint GetBottomLeftPoint() const = 0;
    virtual void SetBottomLeftPoint(LObj::CPoint point) = 0;
    virtual LObj::CPoint GetBottomRightPoint() const = 0;
    virtual void SetBottomRightPoint(LObj::CPoint point) = 0;
    virtual bool GetKeepCorners() const = 0;
    virtual void SetKeepCorners(bool keep) = 0;
    // 0: the corners alone set the result's proportions. The setter refuses values of 0 or less.
    virtual double GetAspectRatio() const = 0;
    virtual void SetAspectRatio(double ratio) = 0;
    // 0: warp in the module; 1: warp in the image core. Any value is stored and archived; the transformer
    // fails on the others.
    virtual int GetMethod() const = 0;
    virtual void SetMethod(int method) = 0;
    virtual CColor GetBackgroundColor() const = 0;
    virtual void SetBackgroundColor(const CColor& colour) = 0;
    // 0 x 0: worked out from the corners.
    virtual CSize GetTargetSize() const = 0;
    virtual void SetTargetSize(CSize size) = 0;
    // True when the corners, walked top-left, top-right, bottom-right, bottom-left, make a convex quadrangle,
    // clockwise with y down, no corner on the line through its two neighbours.
    virtual bool IsValid() const = 0;
};

} // namespace Image
