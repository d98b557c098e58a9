// The fast median: top rows, middle rows and bottom rows of the result, each from the 2r + 1 window rows
// around it; rows and columns beyond the image repeat the border ones, also where the image is narrower or
// lower than the window.
#include "fastmedianfilter.h"
#include <algorithm>
#include <cstring>
#include "fastmediancolumns.h"
#include "fastmedianvector.h"
#include "objectmodel.h"

namespace Image {

// Computes the median image row by row while holding just the source rows that a window still
// needs. Apply sets up the state in Init, then runs the top, middle and bottom passes in that
// order, since each relies on the rows the one before has read. A pass reads the row entering the
// window, filters, and gives back the row that left. FilterRow takes one of three ways to the same
// result: padded copies for the vector networks, column histograms, or a window histogram slid
// along the row.
CFastMedianFilter::~CFastMedianFilter()
{
    writer.Release();
    reader.Release();
    resultImage.Release();
}

void CFastMedianFilter::Apply(LObj::CPtr<IImage>& result, const IImage* image, int radius)
{
    Init(image, radius);
    FilterTopRows();
    FilterMiddleRows();
    FilterBottomRows();
    writer.Release();
    reader.Release();
    // Handed over only after the writer and reader are released, so the caller gets the image with
    // its rows written; the filter then drops its own reference.
    result = resultImage;
    resultImage.Release();
}

void CFastMedianFilter::Init(const IImage* image, int radius)
{
    if (image == nullptr) {
        LObj::GenerateInternalError("fastmedianfilter", 18);
    }
    if (image->GetColority() != C_Gray) {
        LObj::GenerateInternalError("fastmedianfilter", 19);
    }
    const LObj::CPtr<IImageInfo> info = image->GetImageInfo();
    // FilterTopRows reads r rows ahead and writes rows 0 to r, so at least r + 1 rows must exist.
    // The width has no such limit, as narrow images repeat their last column.
    if (info->GetHeight() <= radius) {
        LObj::GenerateInternalError("fastmedianfilter", 20);
    }
    if (radius < 1) {
        LObj::GenerateInternalError("fastmedianfilter", 21);
    }
    r = radius;
    width = info->GetWidth();
    height = info->GetHeight();
    const uint64_t side = 2 * static_cast<uint64_t>(r) + 1;
    rank = (side * side - 1) / 2;
    rows.assign(static_cast<size_t>(height) + 2 * static_cast<size_t>(r), nullptr);
    GetGrayReader(image, reader);
    const LObj::CPtr<IImageServices> services = CreateObject<IImageServices>(L"Image.ImageServices");
    resultImage = services->CreateWritableGrayImage(info.Ptr(), 4);
    GetGrayWriter(resultImage.Ptr(), writer);
    vectorRoad = UseFasterRoads && MedianVectorServes(r);
    if (UseFasterRoads && MedianColumnsServe(r)) {
        columnRoad.reset(new CMedianColumnRoad(width, r));
    }
    if (vectorRoad) {
        paddedWidth = MedianVectorPaddedWidth(width, r);
        // Half for the 2r + 1 padded rows, half for the sorted columns. For width 100 and radius 1
        // a padded row takes 160 bytes, so this is 6 * 160 = 960.
        padded.assign(2 * static_cast<size_t>(side) * paddedWidth, 0);
        window.assign(side, nullptr);
    }
}

void CFastMedianFilter::ReadRow(int y)
{
    const uint8_t* line = reinterpret_cast<const uint8_t*>(reader->GetLine(y));
    rows[r + y] = line;
    if (y == 0) {
        // The r entries above the image share the first row's pointer, so windows near the top
        // need no clamping of their own.
        std::fill(rows.begin(), rows.begin() + r, line);
    }
    if (y == height - 1) {
        std::fill(rows.begin() + height + r, rows.end(), line);
    }
    if (vectorRoad) {
        // Row y takes the slot of row y - (2r + 1), which the row about to be filtered no longer
        // uses.
        uint8_t* slot = padded.data() + static_cast<size_t>(y % (2 * r + 1)) * paddedWidth;
        std::memset(slot, line[0], r);
        std::memcpy(slot + r, line, width);
        std::memset(slot + r + width, line[width - 1], paddedWidth - r - width);
    }
}

void CFastMedianFilter::ReleaseRow(int y)
{
    reader->ReleaseLine(y);
}

void CFastMedianFilter::FilterTopRows()
{
    for (int y = 0; y < r; ++y) {
        ReadRow(y);
    }
    for (int y = 0; y <= r; ++y) {
        output = reinterpret_cast<uint8_t*>(writer->GetLineBuffer(y));
        // In an image lower than 2r + 1 rows the last row may already have been read. No row is
        // released in this pass, because row 0 belongs to all of its windows.
        if (y + r < height) {
            ReadRow(y + r);
        }
        FilterRow(y);
        writer->ReleaseLine(y);
    }
}

void CFastMedianFilter::FilterMiddleRows()
{
    for (int y = r + 1; y < height - r; ++y) {
        output = reinterpret_cast<uint8_t*>(writer->GetLineBuffer(y));
        ReadRow(y + r);
        FilterRow(y);
        // Must follow FilterRow: the column road still reads row y - r - 1 as around[-1] to take
        // it out of its counts.
        ReleaseRow(y - r - 1);
        writer->ReleaseLine(y);
    }
}

void CFastMedianFilter::FilterBottomRows()
{
    // A low image may have had its rows finished by the top pass already. With height 5 and r = 3
    // that pass wrote rows 0 to 3, so this one starts at max(2, 4) = 4.
    for (int y = std::max(height - r, r + 1); y < height; ++y) {
        output = reinterpret_cast<uint8_t*>(writer->GetLineBuffer(y));
        FilterRow(y);
        ReleaseRow(y - r - 1);
        writer->ReleaseLine(y);
    }
    // The loops before gave back rows 0 to height - r - 2; these are the r + 1 rows still held.
    for (int y = height - 1 - r; y < height; ++y) {
        ReleaseRow(y);
    }
}

void CFastMedianFilter::FilterRow(int y)
{
    if (vectorRoad) {
        for (int k = 0; k <= 2 * r; ++k) {
            const int source = std::min(height - 1, std::max(0, y - r + k));
            window[k] = padded.data() + static_cast<size_t>(source % (2 * r + 1)) * paddedWidth;
        }
        MedianRowVector(window.data(), r, width, paddedWidth, output,
            padded.data() + static_cast<size_t>(2 * r + 1) * paddedWidth);
        return;
    }
    // Entry y of the table is source row y - r, the top of the window.
    const uint8_t* const* around = rows.data() + y;
    if (columnRoad) {
        columnRoad->FilterRow(around, y, output);
        return;
    }
    std::fill(std::begin(fine), std::end(fine), 0);
    std::fill(std::begin(coarse), std::end(coarse), 0);
    StartRow(around);
    output[0] = FindMedian();
    for (int x = 1; x < width; ++x) {
        const int in = std::min(x + r, width - 1);
        const int out = std::max(x - r - 1, 0);
        if (in != out) {
            for (int k = 0; k <= 2 * r; ++k) {
                Add(around[k][in]);
                Remove(around[k][out]);
            }
        }
        output[x] = FindMedian();
    }
}

// The window of column 0: r + 1 copies of column 0 (itself and the r columns left of the image), then
// columns 1 ... r, the last column standing for those beyond a narrow image.
void CFastMedianFilter::StartRow(const uint8_t* const* around)
{
    for (int k = 0; k <= 2 * r; ++k) {
        const uint8_t* row = around[k];
        // With r = 5 and width 3, column 0 counts 6 times, columns 1 and 2 once, and column 2
        // three times more: 11 columns, as in a full window.
        Add(row[0], static_cast<uint64_t>(r) + 1);
        const int inside = std::min(r, width - 1);
        for (int x = 1; x <= inside; ++x) {
            Add(row[x]);
        }
        if (inside < r) {
            Add(row[width - 1], static_cast<uint64_t>(r - inside));
        }
    }
}

void CFastMedianFilter::Add(uint8_t value, uint64_t copies)
{
    fine[value] += copies;
    coarse[value >> 4] += copies;
}

void CFastMedianFilter::Remove(uint8_t value)
{
    --fine[value];
    --coarse[value >> 4];
}

// The coarse bin where the count first exceeds the rank, then back from its end through the fine bins
// while the values below still exceed it.
uint8_t CFastMedianFilter::FindMedian() const
{
    uint64_t sum = 0;
    int bin = 0;
    while ((sum += coarse[bin]) <= rank) {
        ++bin;
    }
    // With rank 4, coarse counts 3 and 6 stop at bin 1 with sum 9. If fine[20] is 4 and fine[17]
    // is 2, the sum falls to 5 at 20 and to 3 at 17, so 17 is the median.
    int value = 16 * bin + 16;
    do {
        --value;
        sum -= fine[value];
    } while (sum > rank);
    return static_cast<uint8_t>(value);
}

} // namespace Image
