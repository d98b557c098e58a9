// Bit-array reference for bitonal lines and blocks: random valid lines, lines <-> pixels, blocks from lines.
#pragma once
#include <cstdint>
#include <string>
#include <vector>
#include <crt/crt.h>
#include "rle/rleimage.h"

namespace RLETest {

typedef std::vector<uint8_t> CBits;   // one byte per pixel, 1 = black
typedef std::vector<int16_t> CLine;   // coordinates and terminator

// Coordinates must come as start and end pairs in ascending order; nothing here checks it. An
// empty list gives a blank line, the terminator alone.
inline CLine LineOf(std::initializer_list<int> coordinates)
{
    CLine line(coordinates.begin(), coordinates.end());
    line.push_back(Image::RLE_END);
    line.push_back(-1);
    return line;
}

// Ends are exclusive and touching black pixels always share a run: bits 0 1 1 0 give 1, 3 and the
// terminator.
inline CLine LineFromBits(const CBits& bits)
{
    CLine line;
    const int width = static_cast<int>(bits.size());
    for (int x = 0; x < width;) {
        if (bits[x] == 0) {
            ++x;
            continue;
        }
        const int start = x;
        // The width test comes first, so a run reaching the last pixel ends at width without
        // reading past the bits.
        while (x < width && bits[x] != 0) {
            ++x;
        }
        line.push_back(static_cast<int16_t>(start));
        line.push_back(static_cast<int16_t>(x));
    }
    line.push_back(Image::RLE_END);
    line.push_back(-1);
    return line;
}

// Runs must lie within 0..width, as pixels are written without a bounds check.
inline CBits BitsFromLine(const int16_t* line, int width)
{
    CBits bits(width, 0);
    for (; line[0] != Image::RLE_END; line += 2) {
        for (int x = line[0]; x < line[1]; ++x) {
            bits[x] = 1;
        }
    }
    return bits;
}

// Alternating white and black stretches of random length; long and short runs both occur.
inline CBits RandomBits(int width)
{
    CBits bits(width, 0);
    // The cap is drawn once per line, so some lines are made of short runs throughout; a cap of 1
    // gives strictly alternating pixels.
    const int longest = 1 + crt_rand() % 24;
    int black = crt_rand() % 2;
    for (int x = 0; x < width;) {
        const int length = 1 + crt_rand() % longest;
        for (int i = 0; i < length && x < width; ++i, ++x) {
            bits[x] = static_cast<uint8_t>(black);
        }
        black ^= 1;
    }
    return bits;
}

// Reads up to the terminator, so the line must have one. The text shows half-open runs, such as
// [0,5)[8,12).
inline std::string Describe(const int16_t* line)
{
    std::string text;
    for (; line[0] != Image::RLE_END; line += 2) {
        text += "[" + std::to_string(line[0]) + "," + std::to_string(line[1]) + ")";
    }
    return text.empty() ? "empty" : text;
}

inline std::string Describe(const CLine& line) { return Describe(line.data()); }

// A block holding the lines, with exactly the room they take plus extra free words.
inline CRLEImage ImageOf(const std::vector<CLine>& lines, int width, int extraWords = 0)
{
    // A word is one pair of values, and each line's terminator counts as a pair too.
    size_t words = 0;
    for (const CLine& line : lines) {
        words += line.size() / 2;
    }
    CRLEImage image(CRLEImageData::Create(static_cast<int>(words) + extraWords));
    int16_t* out = image.GetLines();
    for (const CLine& line : lines) {
        for (int16_t v : line) {
            *out++ = v;
        }
    }
    // The height is the number of lines, which LinesOf relies on to know when to stop.
    image.GetData()->SetSize(width, static_cast<int>(lines.size()));
    return image;
}

// Lines lie back to back, so each start is found only by skipping the line before it.
inline std::vector<CLine> LinesOf(const CRLEImage& image)
{
    std::vector<CLine> lines;
    const int16_t* line = image.GetLines();
    for (int y = 0; y < image.GetHeight(); ++y) {
        const int16_t* next = RLESkipLine(line);
        lines.emplace_back(line, next);
        line = next;
    }
    return lines;
}

} // namespace RLETest
