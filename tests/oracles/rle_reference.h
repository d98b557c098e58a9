// Bit-array reference for bitonal lines and blocks: random valid lines and blocks made from lines
// (lines and pixels convert through the shared test fixtures).
#pragma once
#include <cstdint>
#include <string>
#include <vector>
#include <crt/crt.h>
#include "rle/rleimage.h"
#include "support/testimages.h"

namespace RLEReference {

typedef std::vector<uint8_t> CBits;   // one byte per pixel, 1 = black
typedef std::vector<int16_t> CLine;   // coordinates and terminator

inline CLine LineOf(std::initializer_list<int> coordinates)
{
    CLine line(coordinates.begin(), coordinates.end());
    line.push_back(Image::RLE_END);
    line.push_back(-1);
    return line;
}

inline CLine LineFromBits(const CBits& bits) { return TestSupport::EncodeLine(bits.data(), static_cast<int>(bits.size())); }

// Alternating white and black stretches of random length; long and short runs both occur.
inline CBits RandomBits(int width)
{
    CBits bits(width, 0);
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

// "[0,3) [5,7)", or "empty" so that a failure names the empty line.
inline std::string Describe(const int16_t* line)
{
    const std::string text = TestSupport::LineText(line);
    return text.empty() ? "empty" : text;
}

inline std::string Describe(const CLine& line) { return Describe(line.data()); }

// A block holding the lines, with exactly the room they take plus extra free words.
inline CRLEImage ImageOf(const std::vector<CLine>& lines, int width, int extraWords = 0)
{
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
    image.GetData()->SetSize(width, static_cast<int>(lines.size()));
    return image;
}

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

} // namespace RLEReference
