// The block-threshold binarizer: one threshold per 32x32 block from block and cell statistics,
// spread from contrast blocks to their neighbours and smoothed over 5x5 blocks.
#pragma once
#include <cstdint>
#include <vector>
#include "ibinarizationfast.h"
#include "binarizationfastblock.h"
#include "common/keepgeometry.h"

namespace Image {

class CBinarizationFast : public CKeepGeometry<IBinarizationFast> {
public:
    CBinarizationFast();
    ~CBinarizationFast() override;

    void Transform(LObj::CPtr<IImage>& result, const IImage* image, const LObj::IObject* params,
        ICompoundCoordinatesConverter* converters) override;
    void Prepare(const IImage* image) override;
    int GetThreshold(int x, int y) override;

    // For a caller that adjusts block thresholds between Prepare and CreateBitonalImage.
    LObj::CPtr<IImage> CreateBitonalImage();
    const IImage* GetGrayImage() const { return grayImage.Ptr(); }
    int GetBlockColumns() const { return blockColumns; }
    int GetBlockRows() const { return blockRows; }
    void SetBlockThreshold(int bx, int by, int threshold);

private:
    void InitializeGrid(const IImage* image);
    void CalculateBlockStatistics();
    void CalculateLocalDeviation();
    void CalculateThresholds();
    void PropagateThresholds();
    void SmoothThresholds();
    CBlockInfo& Block(int bx, int by) { return grid[static_cast<size_t>(by) * blockColumns + bx]; }
    void CheckBlock(int bx, int by) const;

    LObj::CPtr<const IImage> sourceImage;
    LObj::CPtr<const IImage> grayImage;
    std::vector<CBlockInfo> grid; // block rows one after another
    std::vector<int32_t> sqrtTable;
    LObj::CPtr<IImageServices> imageServices;
    LObj::CPtr<IImageInfo> imageInfo;
    int width = 0;
    int height = 0;
    int blockColumns = 0;
    int blockRows = 0;
};

} // namespace Image
