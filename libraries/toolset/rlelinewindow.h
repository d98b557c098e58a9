// Walks the rows of a strip of a bitonal image with the lines above and below each row. Every source line
// is taken once and given back as soon as no later row of the strip needs it; lines outside the image are empty.
#pragma once
#include <cstdint>
#include "rle/rleline.h"
#include "tesselapi.h"

namespace Image {

class CRLELineWindow {
public:
    CRLELineWindow(IRLEImageReader* reader, int height, int firstRow) : reader(reader), height(height), row(firstRow)
    {
        above = row > 0 ? reader->GetLine(row - 1) : RLE_EMPTY_LINE;
        current = reader->GetLine(row);
        below = Take(row + 1);
    }

    int Row() const { return row; }
    const int16_t* Above() const { return above; }
    const int16_t* Current() const { return current; }
    const int16_t* Below() const { return below; }

    // Gives back the line above and moves one row down.
    void Advance()
    {
        if (row > 0) {
            reader->ReleaseLine(row - 1);
        }
        ++row;
        above = current;
        current = below;
        below = Take(row + 1);
    }

    // Gives back the current row and the one below it; call once, after the strip's last row.
    void Finish()
    {
        if (row > 0) {
            reader->ReleaseLine(row - 1);
        }
        reader->ReleaseLine(row);
        if (row + 1 < height) {
            reader->ReleaseLine(row + 1);
        }
    }

private:
    const int16_t* Take(int y) { return y < height ? reader->GetLine(y) : RLE_EMPTY_LINE; }

    IRLEImageReader* reader;
    int height;
    int row;
    const int16_t* above;
    const int16_t* current;
    const int16_t* below;
};

} // namespace Image
