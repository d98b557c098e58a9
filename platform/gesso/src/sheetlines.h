// The sheet-crop generator's own page-line finder: ink against the local paper, runs grouped into components,
// letters chained into text lines, and the left and right edges of blocks of lines.
#pragma once
#include <vector>
#include <loamobj/array.h>
#include <gesso/image.h>

namespace Gesso {

typedef LObj::CArray<LObj::CPoint> CSheetPolyline;

struct CSheetLines {
    std::vector<CSheetPolyline> TextLines;  // through the middles of the letters, top to bottom
    std::vector<CSheetPolyline> BlockEdges; // through the lines' left or right ends, left to right
};

// minLetterHeight: components lower than this are not letters. threshold: how much darker than the local paper
// (ink density) a gray or colour pixel must be to count as ink; bitonal images are taken as they are.
CSheetLines FindSheetLines(const Image::IImage* image, int minLetterHeight, int threshold);

} // namespace Gesso
