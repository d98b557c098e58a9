// Parameters of "Image.PerspectiveRemovalTransformer" ("Image.PerspectiveRemovalParams"): the four corners of
// the page in the source, whether they are kept as they stand, the result's aspect ratio, the method, the background colour
// and the result size.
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
    // 0: the result's sides follow from the corners' geometry. The setter refuses values not above 0.
    virtual double GetAspectRatio() const = 0;
    virtual void SetAspectRatio(double ratio) = 0;
    // 0: the module's fixer; 1: the image core's remover. The setter and archives take any value; the
    // transformer refuses others.
    virtual int GetMethod() const = 0;
    virtual void SetMethod(int method) = 0;
    virtual CColor GetBackgroundColor() const = 0;
    virtual void SetBackgroundColor(const CColor& colour) = 0;
    // 0 × 0: chosen from the quadrilateral.
    virtual CSize GetTargetSize() const = 0;
    virtual void SetTargetSize(CSize size) = 0;
    // The corners make a strictly convex quadrilateral, clockwise on the screen.
    virtual bool IsValid() const = 0;
};

} // namespace Image
