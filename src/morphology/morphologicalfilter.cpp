// The engine of the bitonal morphology.
#include "morphologicalfilter.h"
#include <algorithm>
#include <cstdint>

namespace Image {

namespace {

// A new block of the source's size with room for the source's lines: neither row pass adds runs.
int16_t* StartBlock(CRLEImage& target, const CRLEImage& data)
{
    // The handle is replaced before the sizes and runs are read from data, so target and data must
    // be different handles. The row passes then fill the block from the returned pointer, one
    // terminator per row even where the row has no run.
    target = CRLEImage(CRLEImageData::Create(data.GetUsedWordCount()));
    target.GetData()->SetSize(data.GetWidth(), data.GetHeight());
    return target.GetLines();
}

} // namespace

// The size is reduced to a radius here, while the shape is checked only when ApplyBasic picks its
// case. An empty block, an unset operation and size 0 are errors, so a caller has to answer those
// cases before it builds a filter.
CMorphologicalFilter::CMorphologicalFilter(CRLEImage& data, const IMorphologicalFilteringParams* params)
    : source(data)
{
    if (data.IsEmpty() || params == nullptr) {
        LObj::GenerateInternalError("morphologicalfilter", 25);
        return;
    }
    operation = params->GetOperation();
    if (operation == MO_Unset) {
        LObj::GenerateInternalError("morphologicalfilter", 30);
        return;
    }
    shape = params->GetShape();
    // In 64 bits: an archived size near the int limit would overflow size + 1.
    const int64_t r = (static_cast<int64_t>(params->GetSize()) + 1) / 2;
    // An even size n gives n / 2, so the element spans n + 1 pixels around its centre: size 2
    // gives radius 1 and 3 pixels, size 4 gives radius 2 and 5 pixels. Size 0 gives 0 and is
    // refused.
    if (r <= 0) {
        LObj::GenerateInternalError("morphologicalfilter", 37);
        return;
    }
    radius = static_cast<int>(std::min<int64_t>(r, 32767));
}

// Only the operations that begin with an erosion get the early test; releasing the result there is
// how an all-white outcome is reported.
void CMorphologicalFilter::Run()
{
    if (operation == MO_Opening || operation == MO_Erosion) {
        // The element does not fit: nothing survives the erosion. The height test is "at most" on purpose.
        const int span = 2 * radius + 1;
        if ((shape != SES_Vertical && source.GetWidth() < span)
            || (shape != SES_Horizontal && source.GetHeight() <= span)) {
            result.Release();
            return;
        }
    }
    CRLEImage first;
    switch (operation) {
    case MO_Erosion:
        ApplyBasic(result, source, Erode);
        break;
    case MO_Dilation:
        ApplyBasic(result, source, Dilate);
        break;
    // The erosion drops runs of up to 2 * radius pixels and the dilation gives the others their
    // ends back. With radius 1 on a row, 4..7 becomes 5..6 and then 4..7 again, while 4..6 is gone
    // for good.
    case MO_Opening:
        ApplyBasic(first, source, Erode);
        ApplyBasic(result, first, Dilate);
        break;
    // The dilation fills narrow gaps and the erosion takes the growth back. With radius 2 on a
    // wide row, 2..4 and 6..8 grow to 0..6 and 4..10, join as 0..10 and shrink to 2..8.
    case MO_Closing:
        ApplyBasic(first, source, Dilate);
        ApplyBasic(result, first, Erode);
        break;
    default:
        LObj::GenerateInternalError("morphologicalfilter", 72);
    }
}

void CMorphologicalFilter::ApplyBasic(CRLEImage& target, const CRLEImage& data, int basic) const
{
    CRLEImage turned;
    CRLEImage worked;
    switch (shape) {
    case SES_Horizontal:
        ApplyToRows(target, data, basic);
        break;
    // After the transposition the columns are rows, and the block's width is the image's height,
    // so the clipping in DilateRows still uses the right border.
    case SES_Vertical:
        CRLEImage::Transpose(data, turned);
        ApplyToRows(worked, turned, basic);
        CRLEImage::Transpose(worked, target);
        break;
    // A square is a horizontal segment followed by a vertical one, so the column pass must work on
    // the output of the row pass and not on data.
    case SES_Square: {
        CRLEImage rows;
        ApplyToRows(rows, data, basic);
        CRLEImage::Transpose(rows, turned);
        ApplyToRows(worked, turned, basic);
        CRLEImage::Transpose(worked, target);
        break;
    }
    // Both arms start from data. Feeding one arm's output to the other would give the square
    // instead.
    case SES_Cross: {
        CRLEImage rows;
        CRLEImage columns;
        ApplyToRows(rows, data, basic);
        CRLEImage::Transpose(data, turned);
        ApplyToRows(worked, turned, basic);
        CRLEImage::Transpose(worked, columns);
        Combine(target, rows, columns, basic);
        break;
    }
    default:
        LObj::GenerateInternalError("morphologicalfilter", 108);
    }
}

void CMorphologicalFilter::ApplyToRows(CRLEImage& target, const CRLEImage& data, int basic) const
{
    if (basic == Erode) {
        ErodeRows(target, data, radius);
    } else if (basic == Dilate) {
        DilateRows(target, data, radius);
    } else {
        LObj::GenerateInternalError("morphologicalfilter", 119);
    }
}

// A cross fits only where both of its arms fit, hence the intersection for erosion; it reaches a
// pixel when either arm does, hence the union for dilation.
void CMorphologicalFilter::Combine(CRLEImage& target, const CRLEImage& a, const CRLEImage& b, int basic)
{
    if (basic == Erode) {
        IntersectRLEImages(target, a, b);
    } else if (basic == Dilate) {
        UniteRLEImages(target, a, b);
    } else {
        LObj::GenerateInternalError("morphologicalfilter", 130);
    }
}

// Ends are exclusive, so a run needs at least 2r + 1 pixels to survive: with r = 3, 10..17 leaves
// the single pixel 13..14 and 10..16 leaves nothing. A run at the border shrinks there too, as if
// white lay outside.
void CMorphologicalFilter::ErodeRows(CRLEImage& target, const CRLEImage& data, int r)
{
    int16_t* out = StartBlock(target, data);
    const int16_t* line = data.GetLines();
    for (int y = 0; y < data.GetHeight(); ++y) {
        for (; line[0] != RLE_END; line += 2) {
            const int s = line[0];
            const int e = line[1];
            if (e - s > 2 * r) {
                out[0] = static_cast<int16_t>(s + r);
                out[1] = static_cast<int16_t>(e - r);
                out += 2;
            }
        }
        // A terminator takes two words like a run, so this steps to the first run of the next row.
        line += 2;
        out = RLEWriteTerminator(out);
    }
}

void CMorphologicalFilter::DilateRows(CRLEImage& target, const CRLEImage& data, int r)
{
    const int width = data.GetWidth();
    int16_t* out = StartBlock(target, data);
    const int16_t* line = data.GetLines();
    for (int y = 0; y < data.GetHeight(); ++y) {
        // The start of this row's output bounds the joining, so a run cannot merge with one from
        // the row above.
        int16_t* const first = out;
        for (; line[0] != RLE_END; line += 2) {
            // The sums are made in int and clipped before they are stored: with a radius of 32767
            // an end at 20000 would leave the 16-bit range.
            const int s = std::max(line[0] - r, 0);
            const int e = std::min(line[1] + r, width);
            // Grown runs start in order, so only the last one written can meet this one.
            out = RLEPutJoinedRun(first, out, s, e);
        }
        line += 2;
        out = RLEWriteTerminator(out);
    }
}

} // namespace Image
