// The block-threshold binarizer, registered as "Image.FastBinarizer".
#include "binarizationfast.h"
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <utility>
#include "frame/registration.h"
#include "common/runbyname.h"
#include "toolset/bitonallinescratch.h"

namespace Image {

namespace {

// Turns a gray or RGB image into a bitonal one by comparing each pixel with the threshold of its
// block. Transform settles empty and bitonal images itself and otherwise runs Prepare and then
// CreateBitonalImage. Prepare fills the shared grid in a fixed order, each step reading what the
// earlier ones stored: block statistics, deviation of the surroundings, thresholds of contrast
// blocks, spreading, smoothing. GetThreshold and CreateBitonalImage read the grid as it stands, so
// thresholds set through SetBlockThreshold after Prepare take effect.
const int LocalDeviationReach = 8;
const int SmoothingReach = 2;
const double InverseOf255 = 0.00392156862745098;

// Neighbour order of the threshold spreading: left, up, right, down.
const int NeighbourOffsets[4][2] = { { -1, 0 }, { 0, -1 }, { 1, 0 }, { 0, 1 } };

int BlockCount(int side)
{
    // Rounds up, so that a partial block at the edge counts: a side of 65 gives 3 blocks, the last
    // one pixel wide.
    return side > 0 ? (side + BinarizationBlockSize - 1) / BinarizationBlockSize : side / BinarizationBlockSize;
}

} // namespace

CBinarizationFast::CBinarizationFast()
{
    imageServices = CreateObject<IImageServices>(L"Image.ImageServices");
}

CBinarizationFast::~CBinarizationFast() = default;

void CBinarizationFast::Transform(LObj::CPtr<IImage>& result, const IImage* image, const LObj::IObject* params,
    ICompoundCoordinatesConverter* converters)
{
    if (image == nullptr) {
        LObj::GenerateInternalError("binarizationfast", 1057);
    }
    // Appended before the early returns below, so that empty and bitonal images record their step
    // too.
    if (converters != nullptr) {
        AppendConverter(converters, this, image, params);
    }
    const LObj::CPtr<IImageInfo> info = image->GetImageInfo();
    if (info->GetHeight() == 0 || info->GetWidth() == 0) {
        result = imageServices->CreateWritableBWImage(info.Ptr());
        return;
    }
    // A bitonal image is its own result, the same object and not a copy. Prepare could not take
    // it, as it accepts gray and RGB images only.
    if (image->GetColority() == C_BW) {
        result = const_cast<IImage*>(image);
        return;
    }
    Prepare(image);
    result = CreateBitonalImage();
}

void CBinarizationFast::Prepare(const IImage* image)
{
    InitializeGrid(image);
    // The gray image of an earlier image must not outlive a failed preparation of this one.
    grayImage = nullptr;
    LObj::CPtr<const IImage> gray = sourceImage;
    if (sourceImage->GetColority() == C_RGB) {
        gray = ApplyColorityConversionToGray(sourceImage.Ptr(), nullptr);
    }
    if (gray->GetColority() != C_Gray) {
        LObj::GenerateInternalError("binarizationfast", 1121);
    }
    // Set only once the image is known to be gray. CreateBitonalImage takes a null here as a sign
    // that nothing is prepared.
    grayImage = gray;
    CalculateBlockStatistics();
    // Needs the deviation of every block, also of those below and to the right, so it cannot be
    // merged into the measuring loop.
    CalculateLocalDeviation();
    CalculateThresholds();
    PropagateThresholds();
    SmoothThresholds();
}

int CBinarizationFast::GetThreshold(int x, int y)
{
    if (sourceImage == nullptr) {
        LObj::GenerateInternalError("binarizationfast", 1102);
    }
    const int bx = x / BinarizationBlockSize;
    const int by = y / BinarizationBlockSize;
    CheckBlock(bx, by);
    return Block(bx, by).Threshold;
}

void CBinarizationFast::SetBlockThreshold(int bx, int by, int threshold)
{
    CheckBlock(bx, by);
    Block(bx, by).Threshold = threshold;
}

// A point outside the prepared grid has no threshold to give.
void CBinarizationFast::CheckBlock(int bx, int by) const
{
    if (bx < 0 || bx >= blockColumns || by < 0 || by >= blockRows) {
        LObj::GenerateInternalError("binarizationfast", 1102);
    }
}

void CBinarizationFast::InitializeGrid(const IImage* image)
{
    sourceImage = image;
    imageInfo = sourceImage->GetImageInfo();
    width = imageInfo->GetWidth();
    height = imageInfo->GetHeight();
    blockColumns = BlockCount(width);
    blockRows = BlockCount(height);
    // Fresh records for each image: a HasThreshold or IsContrast left from the previous one would
    // stop the spreading or seed it wrongly.
    grid.assign(static_cast<size_t>(blockRows) * blockColumns, CBlockInfo());
    // The table does not depend on the image, so it is filled once and kept for later calls.
    if (sqrtTable.empty()) {
        sqrtTable.resize(BinarizationSqrtTableSize);
        FillBinarizationSqrtTable(sqrtTable.data());
    }
}

void CBinarizationFast::CalculateBlockStatistics()
{
    const LObj::CPtr<IGrayImageReader> reader = GetGrayReader(grayImage.Ptr());
    const uint8_t* rows[BinarizationBlockSize];
    for (int by = 0; by < blockRows; by++) {
        const int y0 = by * BinarizationBlockSize;
        const int h = std::min(BinarizationBlockSize, height - y0);
        // All lines of a block row are held together while its blocks are measured, and released
        // after the last one.
        for (int i = 0; i < h; i++) {
            rows[i] = reinterpret_cast<const uint8_t*>(reader->GetLine(y0 + i));
        }
        for (int bx = 0; bx < blockColumns; bx++) {
            const int x0 = bx * BinarizationBlockSize;
            const int w = std::min(BinarizationBlockSize, width - x0);
            // MeasureFullBlock reads 32 bytes in each of 32 rows whatever the image size, so
            // narrower or lower edge blocks must take the general path.
            if (w == BinarizationBlockSize && h == BinarizationBlockSize) {
                MeasureFullBlock(rows, x0, sqrtTable.data(), Block(bx, by));
            } else {
                MeasureBlock(rows, x0, w, h, sqrtTable.data(), Block(bx, by));
            }
        }
        for (int i = 0; i < h; i++) {
            reader->ReleaseLine(y0 + i);
        }
    }
}

// Running sums: column totals over the current window rows, and a window total sliding along each row.
void CBinarizationFast::CalculateLocalDeviation()
{
    std::vector<int32_t> columnTotals(blockColumns, 0);
    // Starts with rows 0 to 7 only, because the main loop adds the entering row first: at by = 0
    // it adds row 8. At by = 9 row 17 enters and row 0 leaves, which keeps 17 rows.
    for (int by = 0; by < std::min(LocalDeviationReach, blockRows); by++) {
        for (int bx = 0; bx < blockColumns; bx++) {
            columnTotals[bx] += Block(bx, by).Deviation;
        }
    }
    for (int by = 0; by < blockRows; by++) {
        const int entering = by + LocalDeviationReach;
        const int leaving = by - LocalDeviationReach - 1;
        for (int bx = 0; bx < blockColumns; bx++) {
            if (entering < blockRows) {
                columnTotals[bx] += Block(bx, entering).Deviation;
            }
            if (leaving >= 0) {
                columnTotals[bx] -= Block(bx, leaving).Deviation;
            }
        }
        // The window is cut at the grid border, so the divisor follows it: with 20 block rows, row
        // 0 sees 9 rows and row 10 sees 17.
        const int rowsIn = std::min(entering, blockRows - 1) - std::max(by - LocalDeviationReach, 0) + 1;
        int32_t total = 0;
        for (int bx = 0; bx < std::min(LocalDeviationReach, blockColumns); bx++) {
            total += columnTotals[bx];
        }
        for (int bx = 0; bx < blockColumns; bx++) {
            const int right = bx + LocalDeviationReach;
            const int left = bx - LocalDeviationReach - 1;
            if (right < blockColumns) {
                total += columnTotals[right];
            }
            if (left >= 0) {
                total -= columnTotals[left];
            }
            const int columnsIn = std::min(right, blockColumns - 1) - std::max(bx - LocalDeviationReach, 0) + 1;
            // The window contains at least the block itself, so the divisor is never 0. The
            // quotient is truncated.
            Block(bx, by).LocalDeviation = total / (rowsIn * columnsIn);
        }
    }
}

void CBinarizationFast::CalculateThresholds()
{
    // The last block row and column are left out. They get a threshold only by spreading, and in a
    // grid of a single row or column every block starts from its mean.
    for (int by = 0; by < blockRows - 1; by++) {
        for (int bx = 0; bx < blockColumns - 1; bx++) {
            CBlockInfo& block = Block(bx, by);
            const double deviation = block.Deviation;
            const double cellDeviation = block.CellDeviation;
            const double asymmetry = block.Asymmetry;
            // A block must vary nearly as much as its surroundings, and its cells must differ
            // strongly, or moderately but to one side: a cell deviation of 10 passes with
            // asymmetry 6 but not with 4.
            const bool contrast = deviation >= 0.7 * block.LocalDeviation
                && (cellDeviation > 25.6 || (cellDeviation > 6.4 && std::fabs(asymmetry) > 0.5 * cellDeviation));
            if (!contrast) {
                continue;
            }
            const double horizontal = block.HorizontalVariation;
            const double vertical = block.VerticalVariation;
            block.IsContrast = true;
            // One direction varies less than half as much as the other: 40 against 100 counts, 60
            // against 100 does not. PropagateThresholds lets such blocks spread last.
            block.IsAnisotropic = horizontal < 0.5 * vertical || vertical < 0.5 * horizontal;
            const double s = std::sqrt(static_cast<double>(std::abs(block.Asymmetry * block.Deviation)));
            // The shift grows up to s = 64, where it is 0.75 * 64 = 48, and falls back towards 0
            // near s = 128. The sign of the asymmetry then moves the threshold above or below the
            // mean.
            double d = (1.5 - 0.01171875 * s) * s;
            if (block.Asymmetry < 0) {
                d = -d;
            }
            block.Threshold = block.Mean + RoundToInt(d);
            block.HasThreshold = true;
        }
    }
}

void CBinarizationFast::PropagateThresholds()
{
    std::vector<std::pair<int, int>> queue;
    queue.reserve(grid.size());
    // Breadth-first spreading in two passes. The isotropic contrast blocks go first; the
    // anisotropic ones fill only what is still open, such as an area they enclose. Without any
    // contrast block both queues stay empty and the blocks keep their means.
    for (int pass = 0; pass < 2; pass++) {
        const bool anisotropic = pass == 1;
        queue.clear();
        for (int by = 0; by < blockRows; by++) {
            for (int bx = 0; bx < blockColumns; bx++) {
                const CBlockInfo& block = Block(bx, by);
                if (block.IsContrast && block.IsAnisotropic == anisotropic) {
                    queue.emplace_back(bx, by);
                }
            }
        }
        // The queue grows while it is read, so the loop goes by index and asks for the size each
        // time.
        for (size_t i = 0; i < queue.size(); i++) {
            const int bx = queue[i].first;
            const int by = queue[i].second;
            const int threshold = Block(bx, by).Threshold;
            for (const auto& offset : NeighbourOffsets) {
                const int nx = bx + offset[0];
                const int ny = by + offset[1];
                if (nx < 0 || nx >= blockColumns || ny < 0 || ny >= blockRows) {
                    continue;
                }
                CBlockInfo& neighbour = Block(nx, ny);
                // The first threshold to arrive stays. Contrast blocks have theirs from the start,
                // so they are never overwritten and the spread does not pass through them. This
                // also keeps a block from being queued twice in a pass.
                if (!neighbour.HasThreshold) {
                    neighbour.Threshold = threshold;
                    neighbour.HasThreshold = true;
                    queue.emplace_back(nx, ny);
                }
            }
        }
    }
}

void CBinarizationFast::SmoothThresholds()
{
    // Means differ by 0 .. 255, so the weights of all neighbours come from one small table.
    double weights[256];
    for (int d = 0; d < 256; d++) {
        // Blocks of similar mean count most: a difference of 0 weighs 1, one of 51 weighs 0.8 to
        // the 7th power, about 0.21, and one of 255 practically nothing.
        weights[d] = std::pow(1.0 - d * InverseOf255, 7.0);
    }
    // Results are kept apart until the end, so that each average reads the thresholds from before
    // the smoothing.
    std::vector<int32_t> smoothed(grid.size());
    for (int by = 0; by < blockRows; by++) {
        const int top = std::max(0, by - SmoothingReach);
        const int bottom = std::min(blockRows - 1, by + SmoothingReach);
        for (int bx = 0; bx < blockColumns; bx++) {
            const int left = std::max(0, bx - SmoothingReach);
            const int right = std::min(blockColumns - 1, bx + SmoothingReach);
            const int32_t mean = Block(bx, by).Mean;
            double weightSum = 0.0;
            double thresholdSum = 0.0;
            for (int ny = top; ny <= bottom; ny++) {
                const CBlockInfo* row = &grid[static_cast<size_t>(ny) * blockColumns];
                for (int nx = left; nx <= right; nx++) {
                    const double w = weights[std::abs(mean - row[nx].Mean)];
                    weightSum += w;
                    thresholdSum += w * row[nx].Threshold;
                }
            }
            // The block itself contributes weight 1, so the sum cannot be smaller in a sound grid.
            // Written as a negation, the test also catches a NaN.
            if (!(weightSum > 0.999)) {
                LObj::GenerateInternalError("binarizationfast", 958);
            }
            smoothed[static_cast<size_t>(by) * blockColumns + bx] = RoundToInt(thresholdSum / weightSum);
        }
    }
    for (size_t i = 0; i < grid.size(); i++) {
        grid[i].Threshold = smoothed[i];
    }
}

LObj::CPtr<IImage> CBinarizationFast::CreateBitonalImage()
{
    if (grayImage == nullptr) {
        LObj::GenerateInternalError("binarizationfast", 1102);
    }
    LObj::CPtr<IImage> result = imageServices->CreateWritableBWImage(imageInfo.Ptr());
    const LObj::CPtr<IRLEImageWriter> writer = GetRLEWriter(result.Ptr());
    const LObj::CPtr<IGrayImageReader> reader = GetGrayReader(grayImage.Ptr());
    const CBitonalLineScratch scratch(2 * static_cast<size_t>(MaxRLELineWords(width)));
    int16_t* line = scratch.Data();
    for (int y = 0; y < height; y++) {
        const uint8_t* row = reinterpret_cast<const uint8_t*>(reader->GetLine(y));
        // The shift by 5 divides by the block side of 32 and must change with it: rows 0 to 31 use
        // block row 0.
        const CBlockInfo* blockRow = &grid[static_cast<size_t>(y >> 5) * blockColumns];
        const int16_t* end = BinarizeRow(row, blockRow, line, width);
        writer->PutLine(y, line, static_cast<int>(end - line));
        reader->ReleaseLine(y);
    }
    return result;
}

} // namespace Image

TESSEL_REGISTERED_CLASS(CBinarizationFast)
