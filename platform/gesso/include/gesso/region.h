// A set of pixels: per-row runs in the bitonal line format, in image coordinates.
#pragma once
#include <cstdint>
#include <loamobj/array.h>
#include <loamobj/object.h>
#include <loamobj/types.h>
#include "types.h"

namespace Image {

class GESSO_API IRegion : public virtual LObj::IObject {
public:
    virtual void SetRect(const LObj::CRect& rect) = 0;
    virtual void SetRects(const LObj::CArray<LObj::CRect>& rects) = 0;
    virtual void GetRects(LObj::CArray<LObj::CRect>& rects) const = 0;
    virtual void SetLines(const int16_t* lines, int lineCount, const LObj::CPoint& origin) = 0;
    virtual LObj::CPtr<IRegion> Clone() const = 0;
    virtual bool IsEmpty() const = 0;
    virtual bool IsRectangle() const = 0;
    virtual LObj::CRect GetBoundingRect() const = 0;
    // Row y's runs; rows without pixels give a lone terminator. Valid until the region changes.
    virtual const int16_t* GetLine(int y) const = 0;
    virtual int32_t GetArea() const = 0;
    virtual void ClipToRect(const LObj::CRect& rect) = 0;
    virtual void Union(const IRegion* other) = 0;
    virtual void Subtract(const IRegion* other) = 0;
    virtual void Intersect(const IRegion* other) = 0;
    virtual void Inflate(int dx, int dy) = 0;
    virtual void FillHoles() = 0;
};

} // namespace Image
