// Bitonal images of the image core moved into a data block and back, their word count, and their
// 8-connected black areas: as a tree with every run labelled, or as one region per area.
#pragma once
#include "connectedarea.h"
#include "rle/rleimage.h"
#include "tesselapi.h"

namespace Image {

// data: a new block holding every line of the bitonal image.
void CopyRLEImageToData(CRLEImage& data, const IImage* image);
// image: a new writable bitonal image of the block's size and the resolution, written from the block;
// the handle is emptied.
void CreateRLEImageFromData(LObj::CPtr<IImage>& image, CRLEImage& data, int resolution);
// The 32-bit words all lines of a bitonal image take, terminators included.
int CountRLEImageWords(const IImage* image);

// Appends the final areas to tree in the order they were created; buffer receives, line by line, every
// run with its final area and one terminator record per line.
void BuildConnectedAreas(const IImage* image, LObj::CTreeBase& tree, LObj::CArray<CConnectedAreaRun>& buffer);
// One region per 8-connected black area, in the order of the areas' first runs.
void SplitIntoConnectedAreaRegions(const IImage* image, LObj::CArray<LObj::CPtr<IRegion>>& regions);

} // namespace Image
