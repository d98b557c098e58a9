// Hooks for tests only: call logs, fetch counters and converter inspection.
#pragma once
#include <string>
#include <vector>
#include <loamobj/array.h>
#include <loamobj/types.h>
#include <loamobj/unicodestring.h>
#include "converters.h"
#include "image.h"

namespace Gesso {
namespace Test {

// One run of an image-core transformer or worker. Params by Name:
//   "Image.StretchTransformer"           "scale=0.5 mode=0" or "size=200x160 res=300x300 mode=0"
//   "Image.RotationalImageTransformer"   "angle=-90 bg=0x00FFFFFF opt=0,0" (interpolation, reserved option)
//   "Image.MainBinarizer"                "method=0 threshold=128", then " otsu=t" for method 1 and
//                                        " layer=split k / layer i" when its input is a split layer
//   "Image.TextureSmoother"              ""
//   "Image.ImageTransformationServices"  "split=k indices=i0" or "split=k indices=none" (SplitColorityLayers;
//                                        k counts the splits made with one parameter object, from 1)
//   "Image.RemovePerspectiveDistortion"  "P0=(x,y) P1=(x,y) P2=(x,y) P3=(x,y) ratio=r target=WxH", then " degenerate"
//   "Image.SheetCropHypotesesGeneratorNew" "" (Run; sizes are the image's)
struct CCallLogEntry {
    std::string Name;        // registered name, e.g. "Image.StretchTransformer"
    int SourceColority = -1;
    CSize SourceSize;
    CSize ResultSize;
    std::string Params;      // e.g. "scale=0.5 mode=0", "angle=-90 bg=0x00FFFFFF opt=0,0"
    bool ChainGiven = false;
};

struct CRunByNameEntry {
    std::string Transformer;
    std::string ParamsClass; // registered name of the parameter object, or ""
};

struct CFetchStats {
    int FetchCalls = 0;
    int RowsProduced = 0;
    int RowsKeptWithoutCommit = 0;
};

GESSO_API std::vector<CCallLogEntry> GetCallLog();
GESSO_API void ClearCallLog();
GESSO_API std::vector<CRunByNameEntry> GetRunByNameLog();
GESSO_API void ClearRunByNameLog();

// FetchCalls: Fetch calls made; RowsProduced: rows committed by fetches, rewrites and rows kept after a fetch
// included; RowsKeptWithoutCommit: rows taken by a fetch and kept without ReleaseLine. Zero for images that are
// not lazy.
GESSO_API CFetchStats GetFetchStats(const Image::IImage* image); // views resolve to their source
GESSO_API int GetHeldRowCount(const Image::IImage* image);
// Bytes an image's pixel store holds (pixels, row tables and the store itself), shared by its views.
GESSO_API size_t GetImageMemoryBytes(const Image::IImage* image);

GESSO_API int GetStepCount(const Image::ICompoundCoordinatesConverter* chain);
GESSO_API LObj::CPtr<Image::ICoordinatesConverter> GetStep(const Image::ICompoundCoordinatesConverter* chain, int index);
GESSO_API std::string DescribeConverter(const Image::ICoordinatesConverter* converter);

// A script of sheet-crop hypotheses: once either kind is set, both kinds come from it (an unset kind is empty)
// instead of the lines found on the page, until it is cleared.
GESSO_API void SetSheetCropHypotheses(bool kind, const std::vector<LObj::CArray<LObj::CPoint>>& polylines);
GESSO_API void ClearSheetCropHypotheses();

} // namespace Test
} // namespace Gesso
