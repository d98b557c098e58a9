// The page geometry of the double-page split, step by step: the edge-contrast Hough image of the reduced page, its
// block maxima sorted, the linear law of the lines' drift either side of the split line, and the pages'
// quadrangles bounded by the family lines through the middle of the outer edges.
#pragma once
#include "fquadrangle.h"
#include "toolset/nonmaximumsuppression.h"

namespace Image {

// The contrast of the page-edge Hough image: the reduced page's local range, padded by its height of white either
// side (so that lines do not wrap), its fast Hough cleaned by the sigma filter and inverted, and 4 |inv - blur|
// against its Gaussian of 5. work receives the padded image.
LObj::CPtr<IImage> CalculatePageEdgeContrast(const IImage* stretched, LObj::CPtr<IImage>& work);

// By value, largest first; equal values end in the order of a selection sort on up to 8 and a partition around the
// middle element beyond.
void SortCandidates(CLocalMaximum* candidates, int count);

// A line of the Hough image: row = Slope x + Intercept for a line whose top lies at padded column x.
struct CFamilyFit {
    double Slope = 0.0;
    double Intercept = 0.0;
};
struct CPageFits {
    CFamilyFit Left;
    CFamilyFit Right;
};
// The law of each side from the sorted candidates: the up to three strongest lines of a side, met before both sides
// have one and while strong enough (a fifth of the first), and the split point (column s, row d, or the mean of
// the lines within t of it) three times. A fit steeper than 1 or through the origin flat is dropped for the other
// side's; both dropped give vertical lines (slope 0, intercept mid).
CPageFits FitPageFamilies(const CLocalMaximum* candidates, int count, int s, int d, int t, int mid);

// The drifts in frame pixels of the family lines whose tops lie at x = 0 and x = width, for a reduced page of
// reducedWidth x reducedHeight (row mid is drift 0).
void CalculateFamilyDrifts(const CFamilyFit& fit, int reducedWidth, int reducedHeight, int mid, int width,
    int drifts[2]);

// The two pages of a width x height frame split from (x1, 0) to (x2, height), corners top-left, top-right,
// bottom-right, bottom-left: top and bottom edges perpendicular to the split line through whichever of its end and
// the outer corner lies further out, outer edges the family lines through the middle of the frame's sides.
// A degenerate or a parallel pair of lines is an internal error.
void BuildPageQuadrangles(int width, int height, int x1, int x2, const int leftDrifts[2], const int rightDrifts[2],
    Trellis::Geometry::CFQuadrangle& leftPage, Trellis::Geometry::CFQuadrangle& rightPage);

// The pages of a frame turned by -90 degrees (frameHeight being the image's width) in the image as given: each
// corner (x, y) becomes (frameHeight - y, x), and the corners start at the second.
void TurnPagesBack(int frameHeight, Trellis::Geometry::CFQuadrangle& leftPage, Trellis::Geometry::CFQuadrangle& rightPage);

} // namespace Image
