// The double-page split detection.
#include "doublepagesplit.h"
#include <cmath>
#include <cstdlib>
#include "doublepagesplitdetector.h"
#include "frame/registration.h"
#include "toolset/rotateimpl.h"

namespace Image {

namespace {

// Describes how a double page divides: the angle of the split line, the width of the left page and
// the rectangles of both pages. Detect sorts out unsuitable input, lets the detector find where
// the line meets the top and bottom edges, and has MeasureSplit derive the measures from those two
// positions. The page quadrangles come from the detector directly. An image that is not analysed
// still gets a result object, filled with marker values.
const double kDegreesPerRadian = 57.29577951308232;

LObj::CPtr<IDoublePageSplitResult> CreateResult()
{
    return CreateObject<IDoublePageSplitResult>(L"Image.DoublePageSplitResult");
}

// Of an image that is not analysed: Pages and Orientation keep their zeros.
LObj::CPtr<IDoublePageSplitResult> UnanalysedResult()
{
    LObj::CPtr<IDoublePageSplitResult> result = CreateResult();
    // A value MeasureSplit cannot produce: the arctangent stays within ±90 degrees, and the
    // quarter turn only lowers it.
    result->SetAngle(180.0);
    result->SetLeftPageWidth(-1);
    LObj::CArray<LObj::CRect> rects;
    // Two empty rectangles, so readers find a left and a right entry here too.
    rects.Add(LObj::CRect(0, 0, 0, 0));
    rects.Add(LObj::CRect(0, 0, 0, 0));
    result->SetPageRects(rects);
    result->SetSplitTopX(-1);
    result->SetSplitBottomX(-1);
    result->SetScore(0);
    return result;
}

} // namespace

CSplitMeasures MeasureSplit(int width, int height, int x1, int x2, int orientation)
{
    CSplitMeasures measures;
    const int dx = x2 - x1;
    // Positive when the line runs to the right on its way down. Height 1000, x1 = 500 and x2 = 510
    // give atan(0.01), about 0.57 degrees.
    const double skew = std::atan(static_cast<double>(dx) / height) * kDegreesPerRadian;
    measures.Angle = orientation == 2 ? skew - 90.0 : skew;
    // 64 bits: the squares pass 32 bits from sides of about 46000 pixels.
    const double length = std::sqrt(static_cast<double>(static_cast<int64_t>(height) * height + static_cast<int64_t>(dx) * dx));
    const int xs = x1 < x2 ? x2 : x1;
    // The larger of the two positions times the cosine of the skew, rounded: 510 · 1000 / 1000.05
    // gives 510.
    measures.LeftPageWidth = static_cast<int>(std::abs(xs) * static_cast<double>(height) / length + 0.5);
    const int l = measures.LeftPageWidth;
    // Turned by the skew alone; the quarter turn of orientation 2 enters Angle but not the
    // rectangles.
    const CSize turned = ComputeRotatedSize(CSize(width, height), LObj::rational(skew, 1e-06));
    // The sine of the skew without its sign. It converts a horizontal distance into the height
    // that the rotation adds along an edge.
    const double lean = std::abs(dx) / length;
    // The left page is trimmed at the bottom and the right one at the top, or the reverse for the
    // opposite lean. With the numbers above and a width of 1000, both trims are 5. For x1 = x2 the
    // lean is 0 and the second branch trims nothing.
    if (x1 < x2) {
        measures.Left = LObj::CRect(0, 0, l, turned.Height - RoundToInt((width - x2) * lean) - 1);
        measures.Right = LObj::CRect(l, RoundToInt(lean * x1), turned.Width - 1, turned.Height - 1);
    } else {
        measures.Left = LObj::CRect(0, RoundToInt((width - x1) * lean), l, turned.Height - 1);
        measures.Right = LObj::CRect(l, 0, turned.Width - 1, turned.Height - RoundToInt(lean * x2) - 1);
    }
    return measures;
}

void CDoublePageSplit::Detect(LObj::CPtr<IDoublePageSplitResult>& result, const IImage* image,
    const LObj::IObject* params)
{
    if (image == nullptr) {
        LObj::GenerateInternalError("doublepagesplit", 65);
        return;
    }
    // Comes before the parameter check, so for other colour types the parameters are not looked
    // at.
    if (image->GetColority() != C_Gray && image->GetColority() != C_RGB) {
        result = UnanalysedResult();
        return;
    }
    const IDoublePageSplitParams* typed = CheckCast<IDoublePageSplitParams>(params);
    if (typed == nullptr) {
        return;
    }
    CDoublePageSplitDetector detector(image, typed);
    if (!detector.IsAnalysed()) {
        result = UnanalysedResult();
        return;
    }
    const int width = detector.GetWidth();
    const int height = detector.GetHeight();
    const int x1 = detector.GetSplitTopX();
    const int x2 = detector.GetSplitBottomX();
    const CSplitMeasures measures = MeasureSplit(width, height, x1, x2, detector.GetOrientation());
    LObj::CPtr<IDoublePageSplitResult> made = CreateResult();
    made->SetAngle(measures.Angle);
    made->SetLeftPageWidth(measures.LeftPageWidth);
    LObj::CArray<Trellis::Geometry::CFQuadrangle> pages;
    // Both entries must exist before the call below, which writes to them by reference.
    pages.Add(Trellis::Geometry::CFQuadrangle());
    pages.Add(Trellis::Geometry::CFQuadrangle());
    {
        // The call also fills these four, but they are dropped at the end of the block; just the
        // quadrangles are kept.
        LObj::CPtr<IImage> diagnostic;
        int leftDrifts[2];
        int rightDrifts[2];
        int splitX = 0;
        detector.CalculatePageGeometry(diagnostic, leftDrifts, rightDrifts, splitX, pages[0], pages[1]);
    }
    made->SetPages(pages);
    LObj::CArray<LObj::CRect> rects;
    rects.Add(measures.Left);
    rects.Add(measures.Right);
    made->SetPageRects(rects);
    made->SetSplitTopX(x1);
    made->SetSplitBottomX(x2);
    made->SetScore(detector.GetScore());
    made->SetOrientation(detector.GetOrientation());
    // Assigned last, so the caller's pointer does not refer to a half-filled result.
    result = made;
}

} // namespace Image

TESSEL_REGISTERED_CLASS(CDoublePageSplit)
