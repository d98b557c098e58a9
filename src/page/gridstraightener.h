// Straightening by a node grid: every grid cell of the result (cellSize × cellSize pixels) filled from the
// quadrilateral of the source that its four nodes span, in fixed point (positions in 1/one pixel, bilinear
// sampling between pixel centres with 8-bit weights). The source is read one band of rows at a time, the
// rows between a cell row's two node rows; the result is a writable image written once, row by row.
#pragma once
#include <loamobj/array.h>
#include "dewarpnodegrid.h"
#include "tesselapi.h"

namespace Image {

struct CGridStraightener {
    // The settings of dewarping: 1/256 pixel, cells of 256, mid-gray background.
    CGridStraightener();

    int One;
    int FractionMask;
    int FractionShift;
    int Half;
    int CellSize;
    int WeightShift;
    CColor Background;

    // Working fields of one straightening.
    int SourceWidth = 0;
    int SourceHeight = 0;
    int ShiftedWidth = 0;
    int ShiftedHeight = 0;
    int ResultWidth = 0;
    int ResultHeight = 0;
    LObj::CArray<int> FirstRows; // per node row, the source rows it may need: [first, last)
    LObj::CArray<int> LastRows;
    int HeldSourceRows[2] = { 0, 0 };
    int HeldResultRows[2] = { 0, 0 };
    LObj::CArray<int> RowFraction;
    LObj::CArray<int> ColumnFraction;
    int Weights[256] = {};
};

// The result size the grid gives with the state's cell size (may be 0 or negative for a degenerate grid).
void GetStraightenedSize(const CGridStraightener& state, const CDewarpNodeGrid& grid, int64_t& width, int64_t& height);
// Gray and RGB; another colority is an internal error and leaves the result null.
void StraightenImageByGrid(CGridStraightener& state, LObj::CPtr<IImage>& result, const IImage* image,
    const CDewarpNodeGrid& grid);

} // namespace Image
