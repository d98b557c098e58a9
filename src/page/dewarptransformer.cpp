// The dewarping transformer: tracing, the fit, and the straightening through the fitted page.
#include "dewarptransformer.h"
#include <cmath>
#include "frame/registration.h"
#include "gridstraightener.h"
#include "math/levenbergmarquardtalgorithm.h"
#include "dewarplossfunction.h"
#include "toolset/objectmodel.h"

namespace Image {

namespace {

// The image core's bound on a result's sides and pixel bytes.
const int64_t maxSide = 65535;
// 2^30 bytes, a tighter limit than the sides alone: 20000 × 20000 pixels pass with one channel
// (400 million bytes) but not with three (1.2 billion).
const int64_t maxPixelBytes = int64_t(1) << 30;

// Lines of kind false must become vertical (list A), of kind true horizontal (list B).
void TraceLines(const IImage* image, LObj::CArray<CDewarpPolyline>& listA, LObj::CArray<CDewarpPolyline>& listB)
{
    LObj::CPtr<ISheetCropHypotesesGeneratorNew> generator;
    LObj::CPtr<ISheetCropHypotesesGeneratorParamsNew> params;
    CreateObject(generator, L"Image.SheetCropHypotesesGeneratorNew");
    CreateObject(params, L"Image.SheetCropHypotesesGeneratorParamsNew");
    generator->Run(image, params.Ptr());
    for (bool kind : { true, false }) {
        // Declared inside the loop because their addresses are handed over; both kinds thus start
        // from the same values.
        double a = 0.0, b = 0.0, c = 20.0;
        LObj::CArray<LObj::CPtr<ISheetCropHypothesis>> hypotheses;
        generator->GetHypotheses(kind, &a, &b, &c, hypotheses);
        for (const LObj::CPtr<ISheetCropHypothesis>& hypothesis : hypotheses) {
            if (hypothesis == nullptr) {
                LObj::GenerateInternalError("dewarptransformer", 96);
                return;
            }
            const LObj::CArray<LObj::CPoint>& points = hypothesis->GetPoints();
            // A single point has no direction and could not contribute a segment, so such a
            // hypothesis counts as an internal error and ends the tracing.
            if (points.Size() < 2) {
                LObj::GenerateInternalError("dewarptransformer", 101);
                return;
            }
            (kind ? listB : listA).Add(points);
        }
    }
}

// Moves the origin to the image centre, halved as integers. The node grid truncates the centre of
// the rectangle from (0, 0) to (width, height) the same way, so the fit and the drawing share one
// origin.
void ToLineSet(const LObj::CArray<CDewarpPolyline>& list, int width, int height, CDewarpLineSet& set)
{
    for (const CDewarpPolyline& polyline : list) {
        CDewarpLine line;
        for (const LObj::CPoint& p : polyline) {
            CDewarpLinePoint point;
            point.x = p.x - width / 2;
            point.y = p.y - height / 2;
            line.Add(point);
        }
        set.Add(std::move(line));
    }
}

int CountSegments(const CDewarpLineSet& set)
{
    int n = 0;
    for (const CDewarpLine& line : set) {
        n += line.Size() - 1;
    }
    return n;
}

bool IsFiniteWithin(double value, double limit)
{
    return std::fabs(value) <= limit; // false for NaN
}

// The fitted page as a grid the straightening can draw, or false: corners that back-project far away or not at
// all (checked before the arc-length table is asked, as it grows with the distance), nodes out of range, fewer
// than 2 node rows or columns, or a result beyond the image core's bounds.
bool BuildDrawableGrid(const LObj::CRect& rect, CDewarpModel& model, const CGridStraightener& straightener,
    int colority, CDewarpNodeGrid& grid)
{
    // Eight image diagonals: 3000 × 4000 pixels have a diagonal of 5000, so coordinates up to
    // 40000 are accepted.
    const double limit = 8 * std::sqrt(double(rect.Width()) * rect.Width() + double(rect.Height()) * rect.Height());
    CDewarpLinePoint corners[4];
    BackProjectDewarpPageCorners(rect, model, corners);
    for (const CDewarpLinePoint& corner : corners) {
        if (!IsFiniteWithin(corner.X, limit) || !IsFiniteWithin(corner.Y, limit) || !IsFiniteWithin(corner.Z, limit)) {
            return false;
        }
    }
    for (const CDewarpLinePoint& corner : corners) {
        // Tested apart from X, because along a steep profile the arc length can be far greater
        // than the distance in X.
        if (!IsFiniteWithin(model.Surface.ArcLength.GetArcLength(corner.X), limit)) {
            return false;
        }
    }
    const LObj::CRect bounds = CalculateDewarpPageBounds(rect, model);
    const int64_t reach = maxSide + 2 * straightener.CellSize;
    // A coarse test before rows and columns are allocated, with two cells to spare; the exact size
    // is tested at the end. The differences are taken in 64 bits, as two 32-bit bounds can lie
    // further apart than an int holds.
    if (int64_t{ bounds.right } - bounds.left > reach || int64_t{ bounds.bottom } - bounds.top > reach) {
        return false;
    }
    // Cells of 256 page units, and node positions in 1/256 pixel.
    const int shifts[2] = { 8, 8 };
    if (!BuildDewarpNodeGrid(rect, model, shifts, grid) || grid.RowCount < 2 || grid.ColumnCount < 2) {
        return false;
    }
    int64_t width, height;
    GetStraightenedSize(straightener, grid, width, height);
    const int channels = colority == C_RGB ? 3 : 1;
    // The sides are tested first, so by the time the product is formed it is at most 65535 · 65535
    // · 3 and fits 64 bits.
    return width >= 1 && height >= 1 && width <= maxSide && height <= maxSide
        && width * height * channels <= maxPixelBytes;
}

} // namespace

// Each segment is sampled from its first vertex at equal distances and stops short of its end. A
// polyline of fewer than two points comes out empty.
void ResampleDewarpPolyline(CDewarpPolyline& polyline, int width, int height)
{
    // For 2000 × 3000 pixels the mean side is 2500 and the step 125.
    const double step = double((width + height) / 2) / 20;
    CDewarpPolyline samples;
    const int n = polyline.Size();
    for (int i = 0; i + 1 < n; ++i) {
        const LObj::CPoint p = polyline[i];
        const int64_t dx = int64_t{ polyline[i + 1].x } - p.x;
        const int64_t dy = int64_t{ polyline[i + 1].y } - p.y;
        const double length = std::sqrt(double(dx * dx + dy * dy));
        // A repeated vertex has no samples, and must not take the previous segment's last one away.
        if (length == 0) {
            continue;
        }
        // Rounded up, so the spacing never exceeds the step: a length of 300 with a step of 125
        // gives k = 3 and samples at 0, 100 and 200.
        const int k = static_cast<int>(std::ceil(length * (1 / step)));
        for (int j = 0; j < k; ++j) {
            samples.Add(LObj::CPoint(p.x + RoundToInt(j * double(dx) * (1.0 / k)), p.y + RoundToInt(j * double(dy) * (1.0 / k))));
        }
        // Every segment with length except the polyline's last one gives up its final sample, so
        // in the example above 0 and 100 remain before the next vertex begins.
        if (i + 2 < n) {
            samples.DeleteAt(samples.Size() - 1);
        }
    }
    polyline = std::move(samples);
}

// Traces, resamples, fits and draws, in that order. Wherever a stage yields nothing usable, the
// result is the source object itself and not a copy, so a caller may receive the image it passed
// in.
void CDewarpTransformer::Transform(LObj::CPtr<IImage>& result, const IImage* image, const LObj::IObject* /*params*/,
    ICompoundCoordinatesConverter* /*converters*/)
{
    if (image == nullptr) {
        LObj::GenerateInternalError("dewarptransformer", 61);
        return;
    }
    const LObj::CPtr<IImageInfo> info = image->GetImageInfo();
    const int width = info->GetWidth();
    const int height = info->GetHeight();
    LObj::CArray<CDewarpPolyline> listA, listB;
    TraceLines(image, listA, listB);
    for (LObj::CArray<CDewarpPolyline>* list : { &listA, &listB }) {
        for (CDewarpPolyline& polyline : *list) {
            // Resampling comes before the fit because each segment is one residual: with even
            // spacing a line weighs by its length and not by how many vertices the tracing gave
            // it.
            ResampleDewarpPolyline(polyline, width, height);
        }
    }
    CDewarpLineSet setA, setB;
    ToLineSet(listB, width, height, setB);
    ToLineSet(listA, width, height, setA);
    // Too few lines, or none with a segment, leave nothing to fit.
    if (setA.Size() < 2 || setB.Size() < 2 || CountSegments(setA) + CountSegments(setB) < 1) {
        result = const_cast<IImage*>(image);
        return;
    }
    CDewarpModel initial;
    // The focal length is not among the seven fitted parameters. The model drawn later must be
    // given the same value, or the fitted pose and profile would belong to a different camera.
    initial.Focal = 1000.0;
    // Takes the sets over; setA and setB are empty from here on.
    const LObj::CPtr<ILMFunction> loss(new CDewarpLossFunction(setA, setB, initial));
    CFixedSizeVector p;
    LevenbergMarquardtSolve(loss, p);
    // Tested before the parameters enter a model, since a single NaN or infinity would spread
    // through the rotation and the profile.
    for (int i = 0; i < p.Size(); ++i) {
        if (!std::isfinite(p[i])) {
            result = const_cast<IImage*>(image);
            return;
        }
    }
    // Built afresh from p, because the model inside the loss holds the parameters of its last
    // SetParams call, which need not be the solution.
    CDewarpModel model;
    model.Focal = 1000.0;
    SetDewarpModelParameters(model, p);
    const LObj::CRect rect(0, 0, width, height);
    CGridStraightener straightener;
    CDewarpNodeGrid grid;
    if (!BuildDrawableGrid(rect, model, straightener, image->GetColority(), grid)) {
        result = const_cast<IImage*>(image);
        return;
    }
    StraightenImageByGrid(straightener, result, image, grid);
}

LObj::CPtr<ICoordinatesConverter> CDewarpTransformer::CreateCoordinatesConverter(const CSize& /*sourceSize*/,
    const LObj::IObject* /*params*/)
{
    LObj::GenerateInternalError("dewarptransformer", 140);
    return LObj::CPtr<ICoordinatesConverter>();
}

bool CDewarpTransformer::GetResultSize(const CSize& /*sourceSize*/, const LObj::IObject* /*params*/, CSize& /*resultSize*/)
{
    LObj::GenerateInternalError("dewarptransformer", 147);
    return false;
}

} // namespace Image

TESSEL_REGISTERED_CLASS(CDewarpTransformer)
