// The generic rules of the image core's converters: integer points, rectangles, regions and clipping.
#include "coordinatesconverter.h"
#include <algorithm>
#include <cmath>
#include "gessoerror.h"
#include "regionmapping.h"

namespace Gesso {

namespace {

// Derives the handling of pixels, rectangles and regions from the two point maps a converter kind
// supplies. The forward flag picks the map and decides which of the two sizes is the input frame
// and which the output frame. With clip set, a value is limited to the input frame before mapping
// and to the output frame after it. Points and pixels are pulled to the nearest place in the
// frame, while rectangles and regions are cut and may end up empty.
int FloorToInt(double v)
{
    if (std::isnan(v)) {
        return 0;
    }
    const double f = std::floor(v);
    // Casting a value outside the int range is undefined, so it stops at the ends: 3e9 gives
    // 2147483647.
    return f <= double(INT32_MIN) ? INT32_MIN : f >= double(INT32_MAX) ? INT32_MAX : static_cast<int>(f);
}

int CeilToInt(double v)
{
    // NaN would fail both range tests below and reach the cast.
    if (std::isnan(v)) {
        return 0;
    }
    const double c = std::ceil(v);
    return c <= double(INT32_MIN) ? INT32_MIN : c >= double(INT32_MAX) ? INT32_MAX : static_cast<int>(c);
}

void ClampPoint(CFPoint& p, const CSize& size)
{
    // A width of 0 sets no limit on this axis. The far edge is allowed, as points lie on pixel
    // corners: 100 stays 100 in a width of 100.
    if (size.Width > 0) {
        p.x = std::min(std::max(p.x, 0.0), double(size.Width));
    }
    if (size.Height > 0) {
        p.y = std::min(std::max(p.y, 0.0), double(size.Height));
    }
}

void ClampPixel(LObj::CPoint& p, const CSize& size)
{
    if (size.Width > 0) {
        // A pixel index ends one earlier: 100 becomes 99 in a width of 100.
        p.x = std::min(std::max(p.x, 0), size.Width - 1);
    }
    if (size.Height > 0) {
        p.y = std::min(std::max(p.y, 0), size.Height - 1);
    }
}

bool HasArea(const CSize& size) { return size.Width > 0 && size.Height > 0; }

LObj::CRect Frame(const CSize& size) { return LObj::CRect(0, 0, size.Width, size.Height); }

} // namespace

CPlaneConverter::CPlaneConverter(const CSize& sourceSize, const CSize& resultSize) : source(sourceSize), result(resultSize)
{
    Require(source.Width >= 0 && source.Height >= 0 && result.Width >= 0 && result.Height >= 0, 601);
}

void CPlaneConverter::Point(CFPoint& point, bool clip, bool forward) const
{
    if (clip) {
        ClampPoint(point, forward ? source : result);
    }
    point = Map(point, forward);
    if (clip) {
        ClampPoint(point, forward ? result : source);
    }
}

void CPlaneConverter::Pixel(LObj::CPoint& point, bool clip, bool forward) const
{
    if (clip) {
        ClampPixel(point, forward ? source : result);
    }
    // Maps the pixel's centre and takes the cell it falls in. Mirrored in a width of 10, pixel 0
    // goes from 0.5 to 9.5, hence pixel 9; its corner would land on 10, outside the frame.
    const CFPoint mapped = Map(CFPoint(point.x + 0.5, point.y + 0.5), forward);
    point = LObj::CPoint(FloorToInt(mapped.x), FloorToInt(mapped.y));
    if (clip) {
        ClampPixel(point, forward ? result : source);
    }
}

LObj::CRect CPlaneConverter::MapRect(const LObj::CRect& rect, bool forward) const
{
    // Without this, the minimum and maximum below would reorder an inverted rectangle into one
    // with area.
    if (rect.IsEmpty()) {
        return LObj::CRect();
    }
    const CFPoint corners[4] = {CFPoint(rect.left, rect.top), CFPoint(rect.right, rect.top),
        CFPoint(rect.left, rect.bottom), CFPoint(rect.right, rect.bottom)};
    // Starts from infinities so that the first corner sets all limits. All four corners count,
    // because a turn can make any of them the outermost.
    double minX = INFINITY, minY = INFINITY, maxX = -INFINITY, maxY = -INFINITY;
    for (const CFPoint& corner : corners) {
        const CFPoint p = Map(corner, forward);
        minX = std::min(minX, p.x);
        minY = std::min(minY, p.y);
        maxX = std::max(maxX, p.x);
        maxY = std::max(maxY, p.y);
    }
    // Rounds outward to keep partly covered pixels: edges 1.2 and 3.1 become 1 and 4.
    return LObj::CRect(FloorToInt(minX), FloorToInt(minY), CeilToInt(maxX), CeilToInt(maxY));
}

void CPlaneConverter::Rect(LObj::CRect& rect, bool clip, bool forward) const
{
    const CSize& from = forward ? source : result;
    const CSize& to = forward ? result : source;
    if (clip && HasArea(from)) {
        rect.Intersect(Frame(from));
    }
    rect = MapRect(rect, forward);
    if (clip && HasArea(to)) {
        rect.Intersect(Frame(to));
    }
    // Gives empty results one form, whatever coordinates the intersection left.
    if (rect.IsEmpty()) {
        rect = LObj::CRect();
    }
}

bool CPlaneConverter::MoveRegion(const CRegion& in, bool forward, CRegion& out) const
{
    if (!OneToOne()) {
        return false;
    }
    // The kind's integer map is affine with a matrix of 0 and ±1: read it off three pixels.
    auto pixel = [&](int x, int y) {
        LObj::CPoint p(x, y);
        Pixel(p, false, forward);
        return p;
    };
    // Unclipped, so the probes work even in a 1 x 1 frame. A horizontal mirror of width 10 gives
    // (9, 0), (8, 0) and (9, 1), hence A = -1, D = 1 and Tx = 9.
    const LObj::CPoint p00 = pixel(0, 0), p10 = pixel(1, 0), p01 = pixel(0, 1);
    const LObj::CPoint dx = p10 - p00, dy = p01 - p00;
    CPixelMap map;
    map.Tx = p00.x;
    map.Ty = p00.y;
    if (dx.y == 0 && dy.x == 0 && std::abs(dx.x) == 1 && std::abs(dy.y) == 1) {
        map.A = dx.x;
        map.D = dy.y;
    } else if (dx.x == 0 && dy.y == 0 && std::abs(dx.y) == 1 && std::abs(dy.x) == 1) {
        // Here the result's x follows the input's y, as in a transposition, where A and D are both
        // 1.
        map.Swap = true;
        map.A = dy.x;
        map.D = dx.y;
    } else {
        Fail(602);
    }
    MapRegionPixels(in, map, out);
    return true;
}

void CPlaneConverter::Region(LObj::CPtr<Image::IRegion>& region, bool clip, bool forward) const
{
    Require(region != nullptr, 603);
    // Works on a copy, so clipping does not alter the caller's region object; only the pointer is
    // replaced at the end.
    CRegion in(*CRegion::Own(region.Ptr()));
    const CSize& from = forward ? source : result;
    const CSize& to = forward ? result : source;
    if (clip && HasArea(from)) {
        in.ClipToRect(Frame(from));
    }
    LObj::CPtr<CRegion> out(new CRegion);
    // Kinds such as scaling take this branch: each rectangle is mapped and rounded outward
    // separately, so the results may overlap where the originals only touched.
    if (!MoveRegion(in, forward, *out)) {
        LObj::CArray<LObj::CRect> rects;
        in.GetRects(rects);
        for (LObj::CRect& rect : rects) {
            rect = MapRect(rect, forward);
            rect.left = std::max(rect.left, CRegion::lowestX);
            rect.right = std::min(rect.right, CRegion::highestX);
        }
        out->SetRects(rects);
    }
    if (clip && HasArea(to)) {
        out->ClipToRect(Frame(to));
    }
    region = LObj::CPtr<Image::IRegion>(out.Ptr());
}

} // namespace Gesso
