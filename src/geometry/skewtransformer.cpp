// The skew transformer. A grown side of 32767 or more would not fit the 16-bit run coordinates: it is refused
// before anything is touched.
#include "skewtransformer.h"
#include "frame/registration.h"
#include "iskewparams.h"
#include "rle/rleimage.h"
#include "toolset/bwimagehelper.h"

namespace Image {

namespace {

// Shears a bitonal image by moving the run coordinates of each line, so pixels are never unpacked.
// Transform checks its input, copies the image into one run block, shears it and wraps the block
// as the result; a vertical skew is the same shear between two transpositions. SkewShift is the
// single source of line offsets: ShearRLEImage moves runs by it and GrownSize predicts the new
// side from it, so both follow the same rounding.
const int64_t MaxRunSide = 32766;

// The side that grows and its growth, refused when it no longer fits a run line.
CSize GrownSize(const CSize& size, const ISkewParams* params)
{
    // The horizontal case shifts rows, so the height counts the lines and the width grows; the
    // other case swaps these roles.
    const bool horizontal = params->GetDirection() == 0;
    const int64_t lines = horizontal ? size.Height : size.Width;
    const int64_t growth = SkewGrowth(params->GetSlope(), lines);
    const int64_t grown = (horizontal ? size.Width : size.Height) + growth;
    if (grown > MaxRunSide) {
        LObj::GenerateInternalError("skewtransformer", 75);
        return size;
    }
    return horizontal ? CSize(static_cast<int>(grown), size.Height) : CSize(size.Width, static_cast<int>(grown));
}

} // namespace

// Moves the numerator half a denominator towards zero, then rounds away from zero. For 5/3, half
// is 1, m is 4 and (4 + 2) / 3 gives 2; for 4/3, m is 3 and the result is 1. The denominator must
// be positive.
int64_t RoundRationalHalfTowardZero(const LObj::rational& x)
{
    const __int128 n = x.Numerator(), d = x.Denominator(), half = d / 2;
    if (n >= 0) {
        // Integer division truncates towards zero, so a negative m is negated before and after it
        // to get a true ceiling.
        const __int128 m = n - half; // ceil(m / d)
        return static_cast<int64_t>(m >= 0 ? (m + d - 1) / d : -((-m) / d));
    }
    const __int128 m = n + half; // floor(m / d)
    return static_cast<int64_t>(m >= 0 ? m / d : -((-m + d - 1) / d));
}

int64_t SkewGrowth(const LObj::rational& slope, int64_t lineCount)
{
    // The line that moves furthest: the last for a positive slope, the first otherwise.
    return lineCount > 0 ? SkewShift(slope, slope.Numerator() > 0 ? lineCount - 1 : 0, lineCount) : 0;
}

// Expects y from 0 to lineCount - 1, which keeps the shift from being negative. With slope -1/2
// and 5 lines, the distances 4, 3, 2, 1, 0 give shifts 2, 1, 1, 0, 0.
int64_t SkewShift(const LObj::rational& slope, int64_t y, int64_t lineCount)
{
    // Products in 128 bits: an archived slope may hold any 64-bit numerator.
    const __int128 n = slope.Numerator(), d = slope.Denominator();
    const int64_t distance = n > 0 ? y : lineCount - 1 - y;
    const __int128 product = (n < 0 ? -n : n) * distance;
    if (product > INT64_MAX) {
        return INT64_MAX;
    }
    return RoundRationalHalfTowardZero(LObj::rational(static_cast<int64_t>(product), static_cast<int64_t>(d)));
}

void ShearRLEImage(CRLEImage& block, const LObj::rational& slope)
{
    // The runs are rewritten in place, so data with another holder is cloned first. This must
    // precede GetLines, or the pointer would lead into the shared copy.
    if (block.GetData()->RefCount() != 1) {
        block = CRLEImage(CRLEImageData::Clone(block.GetData()));
    }
    const int height = block.GetHeight();
    int16_t* line = block.GetLines();
    int64_t largest = 0;
    for (int y = 0; y < height; ++y) {
        const int64_t shift = SkewShift(slope, y, height);
        largest = std::max(largest, shift);
        // Both coordinates of a run get the same shift, so its length is kept. The loop stops on
        // the terminator, where the call below continues and yields the start of the next line.
        for (; line[0] != RLE_END; line += 2) {
            line[0] = static_cast<int16_t>(line[0] + shift);
            line[1] = static_cast<int16_t>(line[1] + shift);
        }
        line = RLEWriteTerminator(line);
    }
    // The largest shift is on the last line or the first, depending on the sign. A width of 100
    // with slope 1/10 and 41 lines becomes 104.
    block.GetData()->SetSize(static_cast<int>(block.GetWidth() + largest), height);
}

void CSkewTransformer::Transform(LObj::CPtr<IImage>& result, const IImage* image, const LObj::IObject* params,
    ICompoundCoordinatesConverter* converters)
{
    if (image == nullptr) {
        LObj::GenerateInternalError("skewtransformer", 57);
        return;
    }
    if (params == nullptr) {
        LObj::GenerateInternalError("skewtransformer", 59);
        return;
    }
    if (image->GetColority() != C_BW) {
        LObj::GenerateInternalError("skewtransformer", 61);
        return;
    }
    const ISkewParams* typed = CheckCast<ISkewParams>(params);
    const LObj::CPtr<IImageInfo> info = image->GetImageInfo();
    // Called only for its size check; the returned size is not needed here.
    GrownSize(CSize(info->GetWidth(), info->GetHeight()), typed);
    // Placed after the checks so that their early returns leave the converter chain as it was.
    AppendConverter(converters, this, image, params);
    CRLEImage block;
    CopyRLEImageToData(block, image);
    if (typed->GetDirection() == 0) {
        ShearRLEImage(block, typed->GetSlope());
    } else {
        // Columns become lines in the transposed block, so its width, which the shear grows, is
        // the height of the final image.
        CRLEImage turned;
        CRLEImage::Transpose(block, turned);
        ShearRLEImage(turned, typed->GetSlope());
        CRLEImage::Transpose(turned, block);
    }
    CreateRLEImageFromData(result, block, GetResolution(info.Ptr()));
}

LObj::CPtr<ICoordinatesConverter> CSkewTransformer::CreateCoordinatesConverter(const CSize& sourceSize,
    const LObj::IObject* params)
{
    if (params == nullptr) {
        LObj::GenerateInternalError("skewtransformer", 106);
        return nullptr;
    }
    const ISkewParams* typed = CheckCast<ISkewParams>(params);
    const auto creator = CreateObject<ICoordinatesConvertersCreator>(L"Image.CoordinatesConvertersCreator");
    return creator->CreateSkew(sourceSize, typed->GetDirection() == 0, typed->GetSlope());
}

// Uses the same GrownSize as the check in Transform, so the announced size and the accepted one
// follow one rule.
bool CSkewTransformer::GetResultSize(const CSize& sourceSize, const LObj::IObject* params, CSize& resultSize)
{
    if (params == nullptr) {
        LObj::GenerateInternalError("skewtransformer", 89);
        return false;
    }
    resultSize = GrownSize(sourceSize, CheckCast<ISkewParams>(params));
    return true;
}

} // namespace Image

TESSEL_REGISTERED_CLASS(CSkewTransformer)
