// The column-histogram road of the fast median (radius 3 on): a 256-bin and a 16-bin histogram per column over
// its 2r + 1 window rows, moved down one row per output row; the window's 16-bin histogram slid along the row
// from the columns', and only the 16 fine bins of the coarse bin that holds the median brought up to date, from
// where they last were. The cost per pixel does not grow with the radius; the bytes are the histogram road's.
#pragma once
#include <cstdint>
#include <vector>

namespace Image {

// Radii the road serves: a column counts up to 2r + 1 values in 16 bits.
inline bool MedianColumnsServe(int radius) { return radius >= 3 && radius <= 32767; }

class CMedianColumnRoad {
public:
    CMedianColumnRoad(int width, int radius);
    // Output row y from its window rows around[0 ... 2r] (source rows y - r ... y + r, clamped); for y > 0
    // around[-1] is the row that left the window. Rows come in order from 0.
    void FilterRow(const uint8_t* const* around, int y, uint8_t* out);

private:
    // The window's counts: 16 bits while they fit (radius up to 127), else 32.
    template <class T> struct CWindow {
        T fine[256];
        T coarse[16];
    };

    void StartColumns(const uint8_t* const* around);
    void MoveColumns(const uint8_t* leaving, const uint8_t* entering);
    template <class T> void Filter(CWindow<T>& window, uint8_t* out);
    // A block of 16 counts of the window at x (fine bins from offset, or the coarse ones), summed over its
    // clamped columns, or brought from the window at from to the one at to.
    template <class T> void SumWindow(T* target, int x, int offset) const;
    template <class T> void Slide(T* target, int from, int to, int offset) const;

    int width;
    int r;
    uint32_t rank;
    // Per column: 256 fine counts then 16 coarse ones.
    std::vector<uint16_t> columns;
    CWindow<uint16_t> narrow;
    CWindow<uint32_t> wide;
    // The column each block of fine bins was last brought up to; -1: never in this row.
    int fineAt[16];
};

} // namespace Image
