// The image core's coordinates converters: a base that describes itself for tests, and a base for the kinds
// given by a forward map f and a back map g on the corner plane (pixel (i, j) is [i, i + 1) × [j, j + 1)).
// Integer points are pixel indices mapped through pixel centres; rectangles map their corners; regions move
// pixel by pixel where the kind moves pixels one to one, else they become a cover of mapped rectangles.
#pragma once
#include <string>
#include <gesso/converters.h>
#include "region.h"

namespace Gesso {

class CConverterBase : public virtual Image::ICoordinatesConverter {
public:
    bool QueryFlag() const override { return true; }
    virtual std::string Describe() const = 0;
};

class CPlaneConverter : public CConverterBase {
public:
    CPlaneConverter(const CSize& source, const CSize& result);

    CSize GetSourceSize() const override { return source; }
    CSize GetResultSize() const override { return result; }
    void ConvertRegion(LObj::CPtr<Image::IRegion>& region, bool clip) override { Region(region, clip, true); }
    void ConvertRect(LObj::CRect& rect, bool clip) override { Rect(rect, clip, true); }
    void ConvertPoint(CFPoint& point, bool clip) override { Point(point, clip, true); }
    void ConvertPoint(LObj::CPoint& point, bool clip) override { Pixel(point, clip, true); }
    void ConvertRegionBack(LObj::CPtr<Image::IRegion>& region, bool clip) override { Region(region, clip, false); }
    void ConvertRectBack(LObj::CRect& rect, bool clip) override { Rect(rect, clip, false); }
    void ConvertPointBack(CFPoint& point, bool clip) override { Point(point, clip, false); }
    void ConvertPointBack(LObj::CPoint& point, bool clip) override { Pixel(point, clip, false); }

protected:
    virtual CFPoint Forward(const CFPoint& p) const = 0;
    virtual CFPoint Back(const CFPoint& p) const = 0;
    // Kinds that move every pixel to one pixel by an integer affine map (mirrors, quarter turns...).
    virtual bool OneToOne() const { return false; }
    // Exact region moves; false to fall back on the cover of mapped rectangles.
    virtual bool MoveRegion(const CRegion& in, bool forward, CRegion& out) const;

    CSize source;
    CSize result;

private:
    CFPoint Map(const CFPoint& p, bool forward) const { return forward ? Forward(p) : Back(p); }
    void Point(CFPoint& point, bool clip, bool forward) const;
    void Pixel(LObj::CPoint& point, bool clip, bool forward) const;
    void Rect(LObj::CRect& rect, bool clip, bool forward) const;
    void Region(LObj::CPtr<Image::IRegion>& region, bool clip, bool forward) const;
    LObj::CRect MapRect(const LObj::CRect& rect, bool forward) const;
};

} // namespace Gesso
