// The perspective fixer: its coefficients, its warp, its conversions both ways and its archive form.
#include "perspectivefixer.h"
#include <algorithm>
#include <cmath>
#include "common/runbyname.h"
#include "frame/registration.h"
#include "perspectivewarp.h"
#include "trellis/homogeneouspoint.h"

namespace Image {

namespace {

using Trellis::Geometry::TruncateSaturated;

// The point (x, y) through a coefficient set k0 … k7.
inline CFPoint Map(const double k[8], const CFPoint& p)
{
    // Both coordinates share one perspective division, the ninth coefficient being fixed at 1.
    // With k6 and k7 at 0 the map is affine; on the line where the denominator is 0 the result is
    // not finite.
    const double r = 1 / (k[6] * p.x + k[7] * p.y + 1);
    return CFPoint((k[0] * p.x + k[1] * p.y + k[2]) * r, (k[3] * p.x + k[4] * p.y + k[5]) * r);
}

// So that the nearest pixel lies inside a rectangle of width w and height h.
inline void Clamp(CFPoint& p, int w, int h)
{
    // The upper limit lies just under w - 0.5: for w = 10 a point at 12 becomes 9.49999999999999,
    // whose nearest pixel is 9. At 9.5 exactly, rounding half up would give 10, outside the
    // rectangle.
    p.x = std::min(std::max(p.x, -0.5), w - 0.50000000000001);
    p.y = std::min(std::max(p.y, -0.5), h - 0.50000000000001);
}

// The bounding box of the rectangle's mapped corners, in whole pixels, cut to bounds. An empty rectangle
// stays empty.
LObj::CRect TransformRect(const LObj::CRect& rect, const double k[8], const LObj::CRect& bounds)
{
    // Rounding outwards below could turn an empty rectangle into a box with an area, so it is
    // answered before any mapping.
    if (rect.IsEmpty()) {
        return LObj::CRect();
    }
    const CFPoint corners[4] = { Map(k, CFPoint(rect.left, rect.top)), Map(k, CFPoint(rect.right, rect.top)),
        Map(k, CFPoint(rect.left, rect.bottom)), Map(k, CFPoint(rect.right, rect.bottom)) };
    // All four corners are compared, because the map can turn or mirror the rectangle and any
    // corner may become an extreme.
    double minX = corners[0].x, maxX = corners[0].x, minY = corners[0].y, maxY = corners[0].y;
    for (const CFPoint& p : corners) {
        minX = std::min(minX, p.x);
        maxX = std::max(maxX, p.x);
        minY = std::min(minY, p.y);
        maxY = std::max(maxY, p.y);
    }
    // Rounded outwards so that the box covers the mapped corners: 10.2 to 19.7 becomes 10 to 20.
    LObj::CRect result(TruncateSaturated(std::floor(minX)), TruncateSaturated(std::floor(minY)),
        TruncateSaturated(std::ceil(maxX)), TruncateSaturated(std::ceil(maxY)));
    return result.Intersect(bounds);
}

// A new region of the region's rectangles carried one by one: a cover of the region's image.
LObj::CPtr<IRegion> TransformRegion(const IRegion* region, const double k[8], const LObj::CRect& bounds)
{
    // The copied rectangles are replaced in place. Each is widened on its own, so rectangles that
    // only touched before may overlap afterwards.
    LObj::CArray<LObj::CRect> rects;
    CheckedPointer(region)->GetRects(rects);
    for (LObj::CRect& rect : rects) {
        rect = TransformRect(rect, k, bounds);
    }
    const LObj::CPtr<IRegion> result = CreateRegion();
    result->SetRects(rects);
    return result;
}

bool AllFinite(const double* values, int count)
{
    for (int i = 0; i < count; ++i) {
        if (!std::isfinite(values[i])) {
            return false;
        }
    }
    return true;
}

// Version 0 to 2 coefficients: a count that must be 8, then as many floats.
void ReadFloatArray(LObj::CArchive& archive, double* values)
{
    int32_t count = 0;
    archive >> count;
    // Tested before the first value is read, so a wrong count leaves the array as it was.
    if (count != 8) {
        LObj::GenerateCheck(LObj::ERR_BAD_ARCHIVE, archive.UnicodeName(), L"", L"");
        return;
    }
    for (int i = 0; i < 8; ++i) {
        float v = 0;
        archive >> v;
        values[i] = v;
    }
}

} // namespace

CPerspectiveFixer::CPerspectiveFixer() = default;

// The source size is not known here. Warp or SetSourceSize must supply it before a clipped
// conversion or a Serialize, which both depend on it.
CPerspectiveFixer::CPerspectiveFixer(const CSize& size, const LObj::CPoint corners[4]) : resultSize(size)
{
    int left = corners[0].x, top = corners[0].y, right = corners[0].x, bottom = corners[0].y;
    for (int i = 1; i < 4; ++i) {
        left = std::min(left, corners[i].x);
        top = std::min(top, corners[i].y);
        right = std::max(right, corners[i].x);
        bottom = std::max(bottom, corners[i].y);
    }
    // The corner pixels themselves lie inside; at the 32-bit edge the rectangle stops there.
    cornerRect = LObj::CRect(left, top, right == INT32_MAX ? right : right + 1, bottom == INT32_MAX ? bottom : bottom + 1);
    // The coefficients are divided by the result size, which the initialiser list has already set.
    CalculateCoefficients(corners);
}

// Finds the map from the result rectangle to the corners. A, B, C, D run round the outline, so C
// is corners[3] and D is corners[2]. The denominator of the map is 1 at A, g at B and h at D, and
// these two weights are solved first. For a 10 × 10 square at the origin den, ng and nh are all
// -100, so g = h = 1, a6 = a7 = 0 and the map is affine; with a 20 × 20 result a0 = a4 = 0.5.
void CPerspectiveFixer::CalculateCoefficients(const LObj::CPoint corners[4])
{
    const LObj::CPoint& A = corners[0];
    const LObj::CPoint& B = corners[1];
    const LObj::CPoint& C = corners[3];
    const LObj::CPoint& D = corners[2];
    // Exact whatever the corners: differences of 32-bit values multiplied without overflow.
    typedef __int128 TWide;
    // The cross product of C - B and C - D, which is 0 when B, C and D lie on one line. The
    // reciprocal is then infinite, and the test further down refuses it.
    const TWide den = TWide(int64_t(C.x) - B.x) * (int64_t(C.y) - D.y) - TWide(int64_t(C.y) - B.y) * (int64_t(C.x) - D.x);
    const TWide ng = TWide(int64_t(C.x) - A.x) * (int64_t(C.y) - D.y) - TWide(int64_t(C.x) - D.x) * (int64_t(C.y) - A.y);
    const TWide nh = TWide(int64_t(C.x) - B.x) * (int64_t(C.y) - A.y) - TWide(int64_t(C.y) - B.y) * (int64_t(C.x) - A.x);
    const double r = 1 / static_cast<double>(den);
    const double g = static_cast<double>(ng) * r;
    const double h = static_cast<double>(nh) * r;
    const double W = resultSize.Width, H = resultSize.Height;
    // A width or height of 0 makes these quotients infinite or NaN, so such a result size also
    // ends as invalid.
    a[0] = (B.x * g - A.x) / W;
    a[1] = (D.x * h - A.x) / H;
    a[2] = A.x;
    a[3] = (B.y * g - A.y) / W;
    a[4] = (D.y * h - A.y) / H;
    a[5] = A.y;
    a[6] = (g - 1) / W;
    a[7] = (h - 1) / H;
    // The negated determinant of the part of a without perspective, by which the inverse is
    // divided. A map that enlarges 2000 times both ways has a0 = a4 = 0.0005, so d is -2.5e-7 and
    // is refused as too small.
    const double d = a[1] * a[3] - a[0] * a[4];
    // 1e-6 in single precision; a NaN fails too.
    if (den == 0 || !AllFinite(a, 8) || !(std::fabs(d) >= static_cast<double>(1e-6f))) {
        valid = false;
        return;
    }
    const double s = 1 / d;
    // The inverse matrix, scaled so that its ninth coefficient is 1 as Map expects. The terms have
    // their signs swapped because d is negated: with a0 = a4 = 0.5 and the rest 0, d is -0.25, s
    // is -4 and b0 = b4 = 2.
    b[0] = (a[5] * a[7] - a[4]) * s;
    b[1] = (a[1] - a[2] * a[7]) * s;
    b[2] = (a[2] * a[4] - a[5] * a[1]) * s;
    b[3] = (a[3] - a[6] * a[5]) * s;
    b[4] = (a[6] * a[2] - a[0]) * s;
    b[5] = (a[5] * a[0] - a[2] * a[3]) * s;
    b[6] = (a[6] * a[4] - a[3] * a[7]) * s;
    b[7] = (a[0] * a[7] - a[6] * a[1]) * s;
    // Dividing by a small d can still overflow, so the inverse has its own test.
    valid = AllFinite(b, 8);
}

// Four zeros mean that no rectangle is known, as after the default constructor or an archive older
// than version 2. The other constructor cannot produce them, since its right edge always lies
// beyond its left.
bool CPerspectiveFixer::HasCornerRect() const
{
    return cornerRect.left != 0 || cornerRect.top != 0 || cornerRect.right != 0 || cornerRect.bottom != 0;
}

void CPerspectiveFixer::Warp(LObj::CPtr<IImage>& result, const IImage* image, const CColor& background)
{
    const LObj::CPtr<IImageInfo> info = CheckedPointer(image)->GetImageInfo();
    // Recorded before the validity test, because an invalid fixer reports this size as its result
    // size.
    sourceSize = CSize(info->GetWidth(), info->GetHeight());
    if (!valid) {
        // The caller gets the same image object, not a copy.
        result = const_cast<IImage*>(image);
        return;
    }
    switch (image->GetColority()) {
    case C_Gray:
        WarpGray(result, image, a, resultSize, background.InkDensity);
        break;
    case C_RGB: {
        const CRGBColor bgr = { background.Blue, background.Green, background.Red };
        WarpRGB(result, image, a, resultSize, bgr);
        break;
    }
    case C_BW: {
        // The warp interpolates, which needs gray values, so a C_BW image goes through gray and is
        // turned back into RLE afterwards.
        const LObj::CPtr<IImage> gray = ApplyColorityConversionToGray(image, nullptr);
        LObj::CPtr<IImage> warped;
        WarpGray(warped, gray.Ptr(), a, resultSize, background.InkDensity);
        result = ApplyColorityConversionToRLE(warped.Ptr(), 127);
        break;
    }
    default:
        LObj::GenerateInternalError("perspectivefixer", 132);
    }
}

CSize CPerspectiveFixer::GetSourceSize() const
{
    return sourceSize;
}

CSize CPerspectiveFixer::GetResultSize() const
{
    return valid ? resultSize : sourceSize;
}

bool CPerspectiveFixer::QueryFlag() const
{
    return true;
}

// Runs from source to result with b. An invalid fixer leaves the point where it is, apart from the
// clip to the source.
void CPerspectiveFixer::ConvertPoint(CFPoint& point, bool clip)
{
    if (clip) {
        Clamp(point, sourceSize.Width, sourceSize.Height);
    }
    if (valid) {
        point = Map(b, point);
        // The second clamp is needed because a point inside the source may lie outside the
        // quadrilateral and so map outside the result.
        if (clip) {
            Clamp(point, resultSize.Width, resultSize.Height);
        }
    }
}

void CPerspectiveFixer::ConvertPoint(LObj::CPoint& point, bool clip)
{
    // Goes through the floating-point version, so both kinds of point follow the same clip rules.
    CFPoint p(point.x, point.y);
    ConvertPoint(p, clip);
    point = LObj::CPoint(TruncateSaturated(p.x), TruncateSaturated(p.y));
}

// The reverse of ConvertPoint: clamp to the result, map with a, clamp to the source. The last
// clamp also serves an invalid fixer, whose two sides are the same space.
void CPerspectiveFixer::ConvertPointBack(CFPoint& point, bool clip)
{
    if (valid) {
        if (clip) {
            Clamp(point, resultSize.Width, resultSize.Height);
        }
        point = Map(a, point);
    }
    if (clip) {
        Clamp(point, sourceSize.Width, sourceSize.Height);
    }
}

void CPerspectiveFixer::ConvertPointBack(LObj::CPoint& point, bool clip)
{
    CFPoint p(point.x, point.y);
    ConvertPointBack(p, clip);
    point = LObj::CPoint(TruncateSaturated(p.x), TruncateSaturated(p.y));
}

void CPerspectiveFixer::ConvertRect(LObj::CRect& rect, bool clip)
{
    LObj::CRect copy = rect;
    if (clip) {
        copy.Intersect(SourceRect());
    }
    if (!valid) {
        rect = copy;
        return;
    }
    // Nothing outside the box around the corners can reach the result, so it is cut off before
    // mapping, whether or not clip is set.
    if (HasCornerRect()) {
        copy.Intersect(cornerRect);
    }
    // The bounds limit the box to the result even without clip, unlike ConvertPoint, which then
    // lets a point fall outside.
    rect = TransformRect(copy, b, ResultRect());
    if (clip) {
        rect.Intersect(ResultRect());
    }
}

void CPerspectiveFixer::ConvertRectBack(LObj::CRect& rect, bool clip)
{
    if (valid) {
        LObj::CRect copy = rect;
        if (clip) {
            copy.Intersect(ResultRect());
        }
        // The mapped box is held to the corner rectangle where one is known, otherwise to the
        // whole source, again without regard to clip.
        rect = TransformRect(copy, a, HasCornerRect() ? cornerRect : SourceRect());
    }
    if (clip) {
        rect.Intersect(SourceRect());
    }
}

// A rectangular region is changed in place. Any other is clipped in place and then replaced in the
// caller's pointer by a new region, so other holders of the old object see only the clipping.
void CPerspectiveFixer::ConvertRegion(LObj::CPtr<IRegion>& region, bool clip)
{
    if (!valid) {
        if (clip) {
            region->ClipToRect(SourceRect());
        }
        return;
    }
    if (region->IsRectangle()) {
        LObj::CRect rect = region->GetBoundingRect();
        ConvertRect(rect, clip);
        region->SetRect(rect);
    } else {
        if (clip) {
            region->ClipToRect(SourceRect());
        }
        if (HasCornerRect()) {
            region->ClipToRect(cornerRect);
        }
        region = TransformRegion(region.Ptr(), b, ResultRect());
    }
    if (clip) {
        region->ClipToRect(ResultRect());
    }
}

// Unlike ConvertRegion it has no separate path for a rectangle: a valid fixer always puts a new
// region into the pointer.
void CPerspectiveFixer::ConvertRegionBack(LObj::CPtr<IRegion>& region, bool clip)
{
    if (valid) {
        if (clip) {
            region->ClipToRect(ResultRect());
        }
        region = TransformRegion(region.Ptr(), a, HasCornerRect() ? cornerRect : SourceRect());
    }
    if (clip) {
        region->ClipToRect(SourceRect());
    }
}

// The order of the fields is the format: both sizes, a, b, the valid flag, the corner rectangle.
// Stored data is always version 4, with the coefficients as doubles.
void CPerspectiveFixer::Serialize(LObj::CArchive& archive)
{
    const int version = archive.SerializeVersion(4);
    if (archive.IsStoring()) {
        archive << sourceSize.Width << sourceSize.Height << resultSize.Width << resultSize.Height;
        for (double v : a) {
            archive << v;
        }
        for (double v : b) {
            archive << v;
        }
        archive << valid;
        archive << cornerRect.left << cornerRect.top << cornerRect.right << cornerRect.bottom;
    } else {
        archive >> sourceSize.Width >> sourceSize.Height >> resultSize.Width >> resultSize.Height;
        // Three layouts: up to version 2 each array has a count before its floats, version 3 has
        // bare floats, and version 4 has bare doubles.
        if (version <= 2) {
            ReadFloatArray(archive, a);
            ReadFloatArray(archive, b);
        } else {
            // The list holds pointers to the two member arrays, so writing through k fills a first
            // and then b.
            for (double* k : { a, b }) {
                for (int i = 0; i < 8; ++i) {
                    if (version == 3) {
                        float v = 0;
                        archive >> v;
                        k[i] = v;
                    } else {
                        archive >> k[i];
                    }
                }
            }
        }
        // What an older version lacks keeps its present value: in a newly constructed fixer, valid
        // stays true and the corner rectangle stays four zeros.
        if (version >= 1) {
            ReadArchiveBool(archive, valid);
        }
        if (version >= 2) {
            archive >> cornerRect.left >> cornerRect.top >> cornerRect.right >> cornerRect.bottom;
        }
    }
    // The test follows the fields, so when storing they have already been written. A new fixer
    // needs its source size before it can be stored without this error.
    if (sourceSize.Width == 0 || sourceSize.Height == 0 || resultSize.Width == 0 || resultSize.Height == 0) {
        LObj::GenerateCheck(LObj::ERR_BAD_ARCHIVE_VERSION, archive.UnicodeName(), L"", L"");
    }
}

} // namespace Image

TESSEL_REGISTERED_CLASS(CPerspectiveFixer)
