// The double-page split's detector, made for one call: it enhances and binarizes the page, decides the orientation,
// and finds the split line as the strongest near-vertical line of a fast Hough transform of a reduced copy, with a
// gradient-based second pass when the first is weak. Its steps are free functions, for the tests and the benchmark;
// the page geometry that follows on its images is in doublepagesplitgeometry.
#pragma once
#include <cstdint>
#include <vector>
#include "fquadrangle.h"
#include "idoublepagesplitparams.h"
#include "toolset/objectmodel.h"

namespace Image {

// The reduced frame of the passes for a detection frame of width x height: 800 wide (or narrower for a tall
// frame), a power of two high, so that the fast Hough can take it.
struct CDetectionSize {
    int Width = 0;
    int Height = 0;
    // False when a side would be below 1 pixel or the basis below 1, where its logarithm is undefined.
    bool Valid = false;
};
CDetectionSize CalculateDetectionSize(int width, int height);

// The strongest line of a Hough image (row r holds the drift r - height / 2) whose midpoint lies in the middle
// third, weighted down from the window's centre and with the drift; no positive value gives x 0, drift
// -height / 2, score 0.
struct CHoughPeak {
    int X = 0;
    int Drift = 0;
    int Score = 0;
};
CHoughPeak FindHoughPeak(const IImage* hough);

// The white gaps between black runs of a bitonal image, by length (width + 1 counters), over the rows and columns
// a tenth of the height inside the image (on the left a tenth of the width).
std::vector<int32_t> CalculateGapHistogram(const IImage* bitonal);
// The orientation the gaps of the page as given (a) and turned by -90 degrees (b) tell, for the image's longer side
// m: 1 side by side, 2 one above the other, 0 undecided.
int DecideOrientationByGaps(const std::vector<int32_t>& a, const std::vector<int32_t>& b, int m);

// The pixel rule of the contrast enhancement: s + |s - m| amount / 100 - offset (the quotient truncated), clamped to
// 0 ... 255, for s the gray pixel and m the smoothed one; one table of the distance's share per amount and offset.
class CContrastEnhancement {
public:
    CContrastEnhancement(int amount, int offset);
    // out may be s. The vector road for amounts up to +-12899 and offsets up to +-1000, and its scalar twin.
    void ApplyRow(const uint8_t* s, const uint8_t* m, uint8_t* out, int n) const;
    void ApplyRowScalar(const uint8_t* s, const uint8_t* m, uint8_t* out, int n) const;

private:
    int quotient;
    int remainder;
    int offset;
    int16_t shift[256];
};
// The gray image with every pixel pushed away from its Gaussian mean of sigma.
LObj::CPtr<IImage> EnhanceContrast(const IImage* gray, int sigma, int amount, int offset);

// The first pass on a binarized image: reduced to size (StretchedImage), its vertical strokes kept (WorkImage),
// and the peak of their fast Hough.
CHoughPeak RunFirstPass(const IImage* binarized, const CDetectionSize& size, LObj::CPtr<IImage>& stretched,
    LObj::CPtr<IImage>& work);
// The second pass on the enhanced and the binarized image of a width x height frame: gradients, the ink spread and
// the first pass's image (work on entry) combined into a new WorkImage (work on return), and the peak of its
// fast Hough.
CHoughPeak RunSecondPass(const IImage* enhanced, const IImage* binarized, int width, int height,
    const CDetectionSize& size, LObj::CPtr<IImage>& work);

class CDoublePageSplitDetector {
public:
    // Runs the detection. A null image, or an Orientation outside 0 ... 2 that the detection would use, is an
    // internal error.
    CDoublePageSplitDetector(const IImage* image, const IDoublePageSplitParams* params);

    // False when the frame is too small or too elongated for the reduced passes: no line was looked for.
    bool IsAnalysed() const { return analysed; }
    int GetWidth() const { return width; }
    int GetHeight() const { return height; }
    int GetOrientation() const { return orientation; }
    int GetScore() const { return score; }
    int GetSplitTopX() const { return splitTopX; }
    int GetSplitBottomX() const { return splitBottomX; }

    // The pages' quadrangles from the lean of the lines either side of the split line (both must hold four points;
    // they are overwritten, in the coordinates of the image as given), the drifts of each side's family of lines
    // at x = 0 and x = Width, the split line's top x, and the edge-contrast image they came from. Replaces
    // WorkImage.
    void CalculatePageGeometry(LObj::CPtr<IImage>& diagnostic, int leftDrifts[2], int rightDrifts[2], int& splitX,
        Trellis::Geometry::CFQuadrangle& leftPage, Trellis::Geometry::CFQuadrangle& rightPage);

private:
    int EstimateOrientation(const IImage* binarized);

    int32_t width = 0;
    int32_t height = 0;
    int32_t orientation = 0;
    int32_t score = 0;
    int32_t splitTopX = 0;
    int32_t splitBottomX = 0;
    bool analysed = false;
    // Destroyed in reverse: the last one first.
    LObj::CPtr<IImage> workImage;
    LObj::CPtr<IImage> enhancedImage;
    LObj::CPtr<IImage> binarizedImage;
    LObj::CPtr<IImage> stretchedImage;
};

} // namespace Image
