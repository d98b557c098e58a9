// The median of the (2r + 1) x (2r + 1) window around every pixel of a gray image, borders repeated: a 256-bin
// and a 16-bin histogram slid along each row (every radius, the reference); for radius 1 and 2 a selection
// network sixteen pixels at a time (thirty-two on the AVX2 road), from 3 on histograms per column (the same
// bytes). Source rows are held only while inside the window.
#pragma once
#include <cstdint>
#include <memory>
#include <vector>
#include "fastmediancolumns.h"
#include "tesselapi.h"

namespace Image {

class CFastMedianFilter {
public:
    CFastMedianFilter() = default;
    ~CFastMedianFilter();
    CFastMedianFilter(const CFastMedianFilter&) = delete;
    CFastMedianFilter& operator=(const CFastMedianFilter&) = delete;

    // A new writable gray image; the height must exceed the radius, the radius be at least 1.
    void Apply(LObj::CPtr<IImage>& result, const IImage* image, int radius);

    // Off: the histogram road for every radius.
    bool UseFasterRoads = true;

private:
    void Init(const IImage* image, int radius);
    void FilterTopRows();
    void FilterMiddleRows();
    void FilterBottomRows();
    void ReadRow(int y);
    void ReleaseRow(int y);
    void FilterRow(int y);
    void StartRow(const uint8_t* const* window);
    void Add(uint8_t value, uint64_t copies = 1);
    void Remove(uint8_t value);
    uint8_t FindMedian() const;

    // Counts of the window's values and of value >> 4; 64 bits, as a window of radius 23170 holds more than
    // 2^31 values.
    uint64_t fine[256] = {};
    uint64_t coarse[16] = {};
    int r = 0;
    uint64_t rank = 0;
    int width = 0;
    int height = 0;
    LObj::CPtr<IImage> resultImage;
    LObj::CPtr<IGrayImageReader> reader;
    LObj::CPtr<IGrayImageWriter> writer;
    // Entry r + y is source row y; the r entries before and after repeat the first and last rows.
    std::vector<const uint8_t*> rows;
    uint8_t* output = nullptr;
    // The vector road's padded copies of the held rows (slot y mod (2r + 1)), then its sorted columns; its window.
    bool vectorRoad = false;
    int paddedWidth = 0;
    std::vector<uint8_t> padded;
    std::vector<const uint8_t*> window;
    // The column-histogram road, for radius 3 on.
    std::unique_ptr<CMedianColumnRoad> columnRoad;
};

} // namespace Image
