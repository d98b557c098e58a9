// The node grid of dewarping: a regular grid over the flattened page, each node holding the source position
// (fixed point) that the page point under it projects to, with the margins by which the outermost cells
// overshoot the image. The straightening fills every cell of its result from the quadrilateral of four nodes.
#pragma once
#include <loamobj/types.h>
#include "dewarpmodel.h"

namespace Image {

struct CDewarpGridNode {
    int32_t x = 0;
    int32_t y = 0;
    bool valid = true;
};

struct CDewarpNodeGrid {
    LObj::CArray<LObj::CArray<CDewarpGridNode>> Rows;
    int RowCount = 0;
    int ColumnCount = 0;
    int SkipFirstColumns = 0;
    int SkipLastColumns = 0;
    int SkipFirstRows = 0;
    int SkipLastRows = 0;
    int LeftMargin = 0;
    int RightMargin = 0;
    int TopMargin = 0;
    int BottomMargin = 0;
};

// The image rectangle's corners, top-left, top-right, bottom-right, bottom-left, centred on its truncated centre
// and back-projected from t = 1.
void BackProjectDewarpPageCorners(const LObj::CRect& imageRect, const CDewarpModel& model, CDewarpLinePoint corners[4]);
// The part of the flattened page (u left to right, v top to bottom) that the image covers.
LObj::CRect CalculateDewarpPageBounds(const LObj::CRect& imageRect, CDewarpModel& model);
// Cells of 2^shifts[0] page units, node positions times 2^shifts[1]. False when a node position is not finite or
// beyond the 32-bit range (the node then holds the saturated value).
bool BuildDewarpNodeGrid(const LObj::CRect& imageRect, CDewarpModel& model, const int shifts[2], CDewarpNodeGrid& grid);
// The part of each outermost cell, in result pixels, that lies outside the image: ⌊step · m⌋ with m the least
// positive overshoot ratio of the side's nodes (at most 1), 0 when no node of the side lies outside.
void CalculateDewarpGridMargins(const LObj::CRect& imageRect, int scale, int step, CDewarpNodeGrid& grid);

} // namespace Image
