// The denoise pyramid over one byte plane: halving by the (1, 8, 14, 8, 1) / 32 kernel and doubling by its even
// and odd taps, each output rounded with a dithered offset from the denoise tables (one sequence per line:
// rows before columns when halving, columns before rows when doubling). Work is in place in the caller's buffer.
#pragma once
#include <cstdint>
#include <vector>
#include <loamobj/pointerarray.h>

namespace Image {

// length samples from offset reduced to length / 2 written over the first of them; temp holds length + 6 bytes.
void ReduceLine(uint8_t* plane, uint8_t* temp, int offset, int length);
// length / 2 samples from offset expanded to length samples from offset on; temp holds length / 2 + 2 bytes.
void ExpandLine(uint8_t* plane, uint8_t* temp, int offset, int length);

// The width x height image in plane becomes its (width / 2) x (height / 2) reduction packed at the start.
void PyramidReduce(uint8_t* plane, int width, int height);
// The (width / 2) x (height / 2) image packed at the start of plane (width x height bytes) becomes width x height.
void PyramidExpand(uint8_t* plane, int width, int height);

struct CPyramidLevel {
    int Width = 0;
    int Height = 0;
    const uint8_t* Bytes = nullptr;
    std::vector<uint8_t> Owned; // the copy a level of 1 or more holds

    CPyramidLevel() = default;
    CPyramidLevel(const uint8_t* source, int width, int height);
};

class CPyramidDecomposition {
public:
    // Level 0 is the source (not copied); level i >= 1 the source reduced i times. work (null: the
    // decomposition's own buffer) ends holding the coarsest level packed at its start.
    void Build(int levelCount, const uint8_t* source, int width, int height, std::vector<uint8_t>* work);
    int GetLevelCount() const { return levelCount; }
    // Levels 0 .. count - 1; another index is the container's internal error.
    const CPyramidLevel& Level(int index) const;
    std::vector<uint8_t>& Work() { return *work; }

private:
    void Decompose(int count);

    int levelCount = 0;
    CPyramidLevel level0;
    LObj::CPointerArray<CPyramidLevel> levels; // levels 1 and up
    std::vector<uint8_t>* work = nullptr;
    std::vector<uint8_t> ownWork;
    std::vector<std::vector<uint8_t>> spare;
};

// The detail of level k against the expansion of the coarser image in work, biased by 127: work (at least
// w_k * h_k bytes) is expanded in place to w_k x h_k; band is made at least as large as level 0.
void GetPyramidDetailBand(const CPyramidDecomposition& pyramid, std::vector<uint8_t>& band, int k,
    std::vector<uint8_t>& work);

} // namespace Image
