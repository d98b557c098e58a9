// The page geometry of the double-page split: the detector's operation and its steps.
#include "doublepagesplitgeometry.h"
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <utility>
#include "doublepagesplitdetector.h"
#include "graycombination.h"
#include "pageanalysishelpers.h"
#include "trellis/twodimensionalgeometry.h"

namespace Image {

namespace {

// Turns the split line that is already found into two page quadrangles. A fast Hough of the
// reduced page's edges becomes a contrast image in which a column is a line's position and a row
// its drift. Its local maxima are sorted strongest first, parted by side of the split, and fitted
// per side with a straight law of drift over position. The laws give the drifts at both frame
// sides and so the outer page edges; the split line and its perpendiculars give the rest.
// CalculatePageGeometry runs these steps in order on the images and split ends the detector's
// constructor left, and replaces workImage.
const char* const kFile = "doublepagesplitgeometry";

using Trellis::Geometry::CFQuadrangle;

// The line a x + b y + c = 0. Foot relies on (a, b) having length 1, so that the left side is a
// point's signed distance.
struct CLine {
    double a = 0.0;
    double b = 0.0;
    double c = 0.0;
};

CLine LineThrough(const CFPoint& p, const CFPoint& q)
{
    CLine line;
    Trellis::Geometry::GetNormalizedLine(line.a, line.b, line.c, p, q);
    return line;
}

// The line through p along the normal of a normalised line.
CLine Perpendicular(const CLine& line, const CFPoint& p)
{
    CLine perpendicular;
    perpendicular.a = -line.b;
    perpendicular.b = line.a;
    // Chosen so that p satisfies the equation; (a, b) is the old normal turned by 90 degrees and
    // keeps its length.
    perpendicular.c = -(perpendicular.a * p.x + perpendicular.b * p.y);
    return perpendicular;
}

// Goes back from p along the normal by the signed distance. For the line y = 3, held as (0, 1,
// -3), and p = (5, 7) the distance is 4 and the foot (5, 3).
CFPoint Foot(const CLine& line, const CFPoint& p)
{
    const double distance = line.a * p.x + line.b * p.y + line.c;
    return CFPoint(p.x - distance * line.a, p.y - distance * line.b);
}

CFPoint Meet(const CLine& l1, const CLine& l2)
{
    double x = l1.b * l2.c - l2.b * l1.c;
    double y = l1.c * l2.a - l1.a * l2.c;
    double w = l1.a * l2.b - l2.a * l1.b;
    // For unit normals w is the sine of the angle between the lines, near 0 when they are
    // parallel. The negated comparison also catches a NaN, which a plain "<= 1e-15" would let
    // through.
    if (!(std::fabs(w) > 1e-15)) {
        LObj::GenerateInternalError(kFile, 56);
        return CFPoint();
    }
    if (w < 0) {
        x = -x;
        y = -y;
        w = -w;
    }
    return CFPoint(x / w, y / w);
}

// The sums of a least-squares line.
struct CSums {
    double n = 0.0;
    double x = 0.0;
    double y = 0.0;
    double xx = 0.0;
    double xy = 0.0;
    void Add(double px, double py)
    {
        n += 1.0;
        x += px;
        y += py;
        xx += px * px;
        xy += px * py;
    }
};

// False for a fit steeper than 1 or a flat one through the origin.
bool Fit(const CSums& sums, CFamilyFit& fit)
{
    // The tiny term keeps the division defined when all points share one x. Three points at (500,
    // 300) give 3 * 750000 - 1500 * 1500 = 0, and both numerators are 0 too, so slope and
    // intercept come out as 0.
    const double den = sums.n * sums.xx - sums.x * sums.x + 2.220446049250313e-15;
    fit.Slope = (sums.n * sums.xy - sums.y * sums.x) / den;
    fit.Intercept = (sums.xx * sums.y - sums.xy * sums.x) / den;
    // The second condition is how a side without candidates is noticed: its sums hold just the
    // repeated split point, which fits as slope 0 and intercept 0.
    return !(std::fabs(fit.Slope) > 1.0 || (std::fabs(fit.Intercept) < 1.0 && std::fabs(fit.Slope) < 0.001));
}

} // namespace

LObj::CPtr<IImage> CalculatePageEdgeContrast(const IImage* stretched, LObj::CPtr<IImage>& work)
{
    const LObj::CPtr<IGrayMorphologyParams> morphology = CreateObject<IGrayMorphologyParams>(L"Image.GrayMorphologyParams");
    morphology->SetRadius(5);
    ApplyGrayMorphology(work, stretched, morphology.Ptr());
    morphology->SetRadius(1);
    morphology->SetOperation(GMO_Gradient);
    // The temporary pointer holds a second reference to the input, which would otherwise hang on
    // work alone while work is also the output.
    ApplyGrayMorphology(work, LObj::CPtr<IImage>(work).Ptr(), morphology.Ptr());

    // White either side, as wide as the image is high: the Hough's columns wrap.
    const LObj::CPtr<IImageInfo> info = work->GetImageInfo();
    const int w = info->GetWidth();
    const int h = info->GetHeight();
    const int resolution = GetResolution(info.Ptr());
    const LObj::CPtr<IImageServices> services = CreateObject<IImageServices>(L"Image.ImageServices");
    // From here on column x of the reduced page is column x + h of the padded image and of its
    // Hough; callers must add and subtract that shift.
    const LObj::CPtr<IImageInfo> paddedInfo = services->CreateImageInfo(w + 2 * h, h, resolution, resolution,
        info->GetMetadata(), nullptr);
    const LObj::CPtr<IImage> padded = services->CreateWritableCopy(services->CreateFilledGrayImage(paddedInfo.Ptr(), 255).Ptr(), 4);
    {
        const LObj::CPtr<IGrayImageReader> reader = GetGrayReader(work.Ptr());
        const LObj::CPtr<IGrayImageWriter> writer = GetGrayWriter(padded.Ptr());
        for (int y = 0; y < h; ++y) {
            std::memcpy(reinterpret_cast<uint8_t*>(writer->GetLineBuffer(y)) + h, reader->GetLine(y), static_cast<size_t>(w));
            reader->ReleaseLine(y);
            writer->ReleaseLine(y);
        }
    }
    // The caller's work image is now the padded one, 2 h columns wider than the reduced page.
    work = padded;
    LObj::CPtr<IImage> hough;
    ApplyFastHough(hough, work.Ptr());
    const LObj::CPtr<ISigmaFilterParams> sigma = CreateObject<ISigmaFilterParams>(L"Image.SigmaFilterParams");
    sigma->SetSigmaFactor(4.0);
    LObj::CPtr<IImage> filtered;
    ApplySigmaFilter(filtered, hough.Ptr(), sigma.Ptr());
    const LObj::CPtr<IImage> inverted = ApplyInversion(filtered.Ptr(), nullptr);
    const LObj::CPtr<IImage> blur = ApplyGaussSmoothing(inverted.Ptr(), 5.0);
    return CombineGrayImages<1>(inverted.Ptr(), { blur.Ptr() }, kFile, 131,
        [](uint8_t* row, const std::array<const uint8_t*, 1>& in, int n) {
            for (int x = 0; x < n; ++x) {
                // Four times the distance from the local mean, so lines that stand out either way
                // become bright. A distance of 63 gives 252; from 64 on it is cut to 255.
                row[x] = static_cast<uint8_t>(std::min(4 * std::abs(row[x] - in[0][x]), 255));
            }
        });
}

// Sorts by falling value in place: quicksort for longer ranges, selection of the smallest to the
// end for 8 or fewer. Equal values may change their order. With n below 2 nothing is read, so a
// null pointer is allowed for an empty list.
void SortCandidates(CLocalMaximum* c, int n)
{
    while (n >= 2) {
        if (n <= 8) {
            for (int i = n - 1; i >= 1; --i) {
                int m = i;
                for (int k = i - 1; k >= 0; --k) {
                    if (c[k].value < c[m].value) {
                        m = k;
                    }
                }
                std::swap(c[i], c[m]);
            }
            return;
        }
        std::swap(c[0], c[n / 2]);
        const uint8_t pivot = c[0].value;
        int i = 0;
        int j = n;
        for (;;) {
            // Both scans stop at values equal to the pivot, so a run of equal candidates is split
            // between the two parts instead of falling into one.
            do {
                ++i;
            } while (i < n && c[i].value > pivot);
            do {
                --j;
            } while (j > 0 && c[j].value < pivot);
            if (j < i) {
                break;
            }
            std::swap(c[i], c[j]);
        }
        if (j != 0) {
            std::swap(c[0], c[j]);
        }
        // The part before the pivot, then the part after it.
        SortCandidates(c, j);
        // The longer way round is a loop, not a second recursion: the range moves on past the
        // pivot, which is already in its final place.
        c += j + 1;
        n -= j + 1;
    }
}

// Needs the candidates sorted strongest first: the threshold is taken from the first one, and the
// walk ends at the first that is too weak. s and d are the split line's column and row in the
// Hough image, t the half width of the band around it, mid the row of zero drift.
CPageFits FitPageFamilies(const CLocalMaximum* candidates, int count, int s, int d, int t, int mid)
{
    CSums left;
    CSums right;
    int64_t nearX = 0;
    int64_t nearY = 0;
    int64_t nearCount = 0;
    int leftSeen = 0;
    int rightSeen = 0;
    const int strong = count > 0 ? candidates[0].value / 5 : 0;
    for (int i = 0; i < count; ++i) {
        const CLocalMaximum& candidate = candidates[i];
        // Also stops once both sides have a candidate. A side can therefore gather more than one
        // only while the other is still empty.
        if (candidate.value < strong || (leftSeen > 0 && rightSeen > 0)) {
            break;
        }
        // Peaks this close to the split are taken as the split line itself; their mean refines the
        // anchor and they count for neither side.
        if (std::abs(candidate.x - s) < t) {
            nearX += candidate.x;
            nearY += candidate.y;
            ++nearCount;
        } else if (candidate.x <= s - t) {
            // Later candidates are still counted but no longer added, so at most three stand
            // against the three anchor points.
            if (leftSeen < 3) {
                left.Add(candidate.x, candidate.y);
            }
            ++leftSeen;
        } else if (candidate.x >= s + t) {
            if (rightSeen < 3) {
                right.Add(candidate.x, candidate.y);
            }
            ++rightSeen;
        }
    }
    // The split line anchors both laws.
    const double splitX = static_cast<double>(nearCount > 0 ? nearX / nearCount : s);
    const double splitY = static_cast<double>(nearCount > 0 ? nearY / nearCount : d);
    // Added three times for weight: with a single candidate the split point has three quarters of
    // the say, with three candidates half.
    for (int k = 0; k < 3; ++k) {
        left.Add(splitX, splitY);
        right.Add(splitX, splitY);
    }
    CPageFits fits;
    const bool leftKept = Fit(left, fits.Left);
    const bool rightKept = Fit(right, fits.Right);
    // Without a usable fit on either side, slope 0 at row mid means zero drift everywhere, that
    // is, vertical page edges. A single failed side borrows the other's law.
    if (!leftKept && !rightKept) {
        fits.Left = CFamilyFit{ 0.0, static_cast<double>(mid) };
        fits.Right = fits.Left;
    } else if (!leftKept) {
        fits.Left = fits.Right;
    } else if (!rightKept) {
        fits.Right = fits.Left;
    }
    return fits;
}

void CalculateFamilyDrifts(const CFamilyFit& fit, int reducedWidth, int reducedHeight, int mid, int width,
    int drifts[2])
{
    // Column reducedHeight is the page's x = 0 because of the padding. A drift is a horizontal
    // distance, so only the width's scale applies. With slope 0.1, intercept 450, height 512, mid
    // 511 and width 1600 reduced to 800: (51.2 + 450 - 511) * 2 = -19.6, rounded to -20.
    drifts[0] = RoundToInt(((reducedHeight * fit.Slope + fit.Intercept) - mid) * width * (1.0 / reducedWidth));
    // The scale cancels over the whole width: 1600 * 0.1 - 20 = 140 in the same example.
    drifts[1] = RoundToInt(width * fit.Slope + drifts[0]);
}

void BuildPageQuadrangles(int width, int height, int x1, int x2, const int leftDrifts[2], const int rightDrifts[2],
    CFQuadrangle& leftPage, CFQuadrangle& rightPage)
{
    const double w = width;
    const double h = height;
    const CFPoint top(x1, 0.0);
    const CFPoint bottom(x2, h);
    const CLine split = LineThrough(top, bottom);
    // The family lines through the middle of the left and the right edge.
    const double a0 = leftDrifts[0];
    const double a1 = leftDrifts[1];
    const double b0 = rightDrifts[0];
    const double b1 = rightDrifts[1];
    // Solves x + drift(x) / 2 = 0 for the top x, where drift runs linearly from a0 to a1 over the
    // width. For a0 = -20, a1 = 140, w = 1600 this is -20 / -2.1 = 9.52; the drift there is
    // -19.05, and half of it leads back to x = 0 at mid-height.
    const CLine leftEdge = LineThrough(CFPoint(a0 / (-2.0 - (a1 - a0) / w), 0.0), CFPoint(0.0, h / 2));
    // The same with x + drift(x) / 2 = w, using the right side's drifts.
    const CLine rightEdge = LineThrough(CFPoint(w * (2 * w - b0) / (b1 + 2 * w - b0), 0.0), CFPoint(w, h / 2));
    const CFPoint topLeft(0.0, 0.0);
    const CFPoint topRight(w, 0.0);
    const CFPoint bottomLeft(0.0, h);
    const CFPoint bottomRight(w, h);
    // The lean decides which points the perpendicular ends pass through, so that they do not cut
    // into the frame and corners may lie outside it. With x1 = 520, x2 = 500 and h = 1000 the left
    // page's top edge rises leftwards from (520, 0) to y = -10.4 at x = 0.
    if (x1 >= x2) {
        leftPage[0] = Meet(leftEdge, Perpendicular(split, top));
        leftPage[1] = top;
        leftPage[2] = Foot(split, bottomLeft);
        leftPage[3] = Meet(leftEdge, Perpendicular(split, bottomLeft));
        rightPage[0] = Foot(split, topRight);
        rightPage[1] = Meet(rightEdge, Perpendicular(split, topRight));
        rightPage[2] = Meet(rightEdge, Perpendicular(split, bottom));
        rightPage[3] = bottom;
    } else {
        leftPage[0] = Meet(leftEdge, Perpendicular(split, topLeft));
        leftPage[1] = Foot(split, topLeft);
        leftPage[2] = bottom;
        leftPage[3] = Meet(leftEdge, Perpendicular(split, bottom));
        rightPage[0] = top;
        rightPage[1] = Meet(rightEdge, Perpendicular(split, top));
        rightPage[2] = Meet(rightEdge, Perpendicular(split, bottomRight));
        rightPage[3] = Foot(split, bottomRight);
    }
}

void TurnPagesBack(int frameHeight, CFQuadrangle& leftPage, CFQuadrangle& rightPage)
{
    for (CFQuadrangle* page : { &leftPage, &rightPage }) {
        CFPoint turned[4];
        for (int i = 0; i < 4; ++i) {
            // The turned frame's height is the width of the image as given. With a height of 1000
            // the point (200, 300) goes to (700, 200).
            turned[i] = CFPoint(frameHeight - (*page)[i].y, (*page)[i].x);
        }
        for (int i = 0; i < 4; ++i) {
            (*page)[i] = turned[(i + 1) % 4];
        }
    }
}

void CDoublePageSplitDetector::CalculatePageGeometry(LObj::CPtr<IImage>& diagnostic, int leftDrifts[2],
    int rightDrifts[2], int& splitX, CFQuadrangle& leftPage, CFQuadrangle& rightPage)
{
    if (leftPage.Size() != 4 || rightPage.Size() != 4) {
        LObj::GenerateInternalError(kFile, 296);
        return;
    }
    {
        // Taken from the binarized image, which is already turned in orientation 2, so all that
        // follows is in the turned frame.
        const LObj::CPtr<IImageInfo> info = CheckedPointer(binarizedImage.Ptr())->GetImageInfo();
        width = info->GetWidth();
        height = info->GetHeight();
    }
    const CDetectionSize size = CalculateDetectionSize(width, height);
    {
        // None at all when the detection found its frame too small or too long to reduce.
        const LObj::CPtr<IImageInfo> info = stretchedImage.IsNull() ? nullptr : stretchedImage->GetImageInfo();
        if (!size.Valid || info.IsNull() || info->GetWidth() != size.Width || info->GetHeight() != size.Height) {
            LObj::GenerateInternalError(kFile, 309);
            return;
        }
    }
    const LObj::CPtr<IImage> contrast = CalculatePageEdgeContrast(stretchedImage.Ptr(), workImage);
    // A separate writable copy, so the caller's changes to it cannot reach the image searched
    // below.
    diagnostic = CreateObject<IImageServices>(L"Image.ImageServices")->CreateWritableCopy(contrast.Ptr(), 4);
    LObj::CArray<CLocalMaximum> candidates;
    CNonMaximumSuppression(5, 5).FindLocalMaxima(contrast.Ptr(), candidates);
    SortCandidates(candidates.Size() > 0 ? &candidates[0] : nullptr, candidates.Size());

    const int mid = (2 * size.Height - 1) / 2;
    // The split's top as a padded Hough column, and below it its drift as a row, both in reduced
    // pixels to match the candidates.
    const int s = size.Height + size.Width * splitTopX / width;
    const int d = (splitBottomX - splitTopX) * size.Width / width + mid;
    const CPageFits fits = FitPageFamilies(candidates.Size() > 0 ? &candidates[0] : nullptr, candidates.Size(), s, d,
        size.Width / 15, mid);
    CalculateFamilyDrifts(fits.Left, size.Width, size.Height, mid, width, leftDrifts);
    CalculateFamilyDrifts(fits.Right, size.Width, size.Height, mid, width, rightDrifts);
    // Goes through the reduced grid and can differ from splitTopX: with 1234 of 3000 reduced to
    // 800, 329 comes back as 1233. The quadrangles use splitTopX itself.
    splitX = (s - size.Height) * width / size.Width;
    BuildPageQuadrangles(width, height, splitTopX, splitBottomX, leftDrifts, rightDrifts, leftPage, rightPage);
    if (orientation == 2) {
        TurnPagesBack(height, leftPage, rightPage);
    }
}

} // namespace Image
